/*
 * Paints one sidebar entry by hand and holds its selected and locked states. The setters record a
 * state and ask for a repaint only when it changes; paintEvent() then derives colours, opacity and
 * text width from both. Painting narrows one content rectangle from left to right, so each part
 * must be drawn in sequence.
 */
#include "app/sidebar/SidebarRow.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"

#include <QPainter>

namespace {
constexpr int outerMargin = 12;  // outside the highlight
constexpr int innerMargin = 12;  // inside it, left and right
constexpr int verticalPadding = 7;
constexpr int symbolColumn = 20;
constexpr int spacing = 12;
constexpr qreal symbolSize = 15;
}

SidebarRow::SidebarRow(AppTab tab, QWidget* parent)
    : TapArea(parent)
    , m_tab(tab)
{
    setFont(Fonts::callout());
    setText(title(tab));
    setAccessibleName(title(tab));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void SidebarRow::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    // Selection is left alone here, so a selected row keeps its highlight while locked.
    setEnabled(!locked);
    update();
}

QSize SidebarRow::sizeHint() const
{
    // The taller of text and symbol sets the height: a font 18 points high gives 18 + 14 = 32.
    const int line = std::max(QFontMetrics(font()).height(), int(symbolSize));
    return {240, line + 2 * verticalPadding};
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so highlight, symbol, text and lock all fade together.
    painter.setOpacity(m_locked ? 0.45 : 1.0);
    const QRectF highlight = QRectF(rect()).adjusted(outerMargin, 0, -outerMargin, 0);
    if (m_selected)
        painter.fillPath(Shapes::continuousRoundedRect(highlight, 10), Palette::accentSofter());

    const QColor ink = m_selected ? Palette::textSecondary() : Palette::textMuted();
    const qreal dpr = devicePixelRatioF();
    // In a row 240 wide the highlight spans 12 to 228 and the content 24 to 216.
    QRectF content = highlight.adjusted(innerMargin, verticalPadding, -innerMargin, -verticalPadding);
    const QPixmap icon = Icons::pixmap(symbol(m_tab), symbolSize, ink, dpr);
    // The symbol is centred in its column, (20 − 15) / 2 = 2.5 points in; the text then starts at
    // 24 + 20 + 12 = 56.
    painter.drawPixmap(QPointF(content.left() + (symbolColumn - symbolSize) / 2, content.center().y() - symbolSize / 2), icon);
    content.setLeft(content.left() + symbolColumn + spacing);

    if (m_locked) {
        const qreal lockSize = 10;
        const QPixmap lock = Icons::pixmap(QStringLiteral("lock.fill"), lockSize, Palette::textMuted(), dpr);
        painter.drawPixmap(QPointF(content.right() - lockSize, content.center().y() - lockSize / 2), lock);
        // The text gives up 10 + 12 points, so its right edge moves from 216 to 194 and it stays
        // clear of the lock.
        content.setRight(content.right() - lockSize - spacing);
    }
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, text());
}
