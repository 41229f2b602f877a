/*
 * Draws the whole button itself, with fill, pressed shade, outline, symbol and title in that
 * order. The setters store a value and ask for a repaint, a new layout or both, depending on what
 * the value affects. sizeHint and paintEvent measure the same content, so a change to the spacing
 * or symbol size has to suit both.
 */
#include "ui/scan/FilledButton.h"

#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"

#include <QPainter>

namespace {
constexpr int symbolSpacing = 6;
}

FilledButton::FilledButton(const QString& symbol, const QString& title, QWidget* parent)
    : QPushButton(title, parent)
    , m_symbol(symbol)
{
    setAutoDefault(false);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FilledButton::setPadding(const QMargins& padding)
{
    m_padding = padding;
    // Padding enters only the size hint, so the layout has to ask for it again; colours and radius
    // need just a repaint.
    updateGeometry();
}

void FilledButton::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void FilledButton::setFill(Fill fill, const QColor& solid)
{
    m_fill = fill;
    m_solid = solid;
    update();
}

void FilledButton::setContentColor(const QColor& color)
{
    m_content = color;
    update();
}

void FilledButton::setOutline(const QColor& color)
{
    m_outline = color;
    update();
}

void FilledButton::setDisabledFill(const QColor& color)
{
    m_disabledFill = color;
    update();
}

void FilledButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    // Going from no symbol to one widens the button, while swapping one for another changes only
    // the picture, hence both calls.
    updateGeometry();
    update();
}

qreal FilledButton::symbolSize() const
{
    return m_symbol.isEmpty() ? 0 : QFontMetricsF(font()).height() * 0.9;
}

QSize FilledButton::sizeHint() const
{
    // With text 80 wide and 16 high, the default padding gives 108 by 34; a symbol adds 14 (0.9 of
    // 16, rounded) and 6 of spacing, making 128 by 34.
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        width += qRound(symbolSize()) + symbolSpacing;
    return QSize(width, metrics.height()).grownBy(m_padding);
}

QSize FilledButton::minimumSizeHint() const
{
    return sizeHint();
}

void FilledButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Shapes::continuousRoundedRect(frame, m_radius);
    const bool enabled = isEnabled();
    // Set before anything is drawn, so fill, outline, symbol and title all fade together.
    if (!enabled && !m_disabledFill)
        painter.setOpacity(0.6);
    if (!enabled && m_disabledFill)
        painter.fillPath(shape, *m_disabledFill);
    else if (m_fill == Fill::accentGradient)
        painter.fillPath(shape, Palette::accentGradient(rect()));
    else
        painter.fillPath(shape, m_solid);
    if (isDown())
        painter.fillPath(shape, QColor(0, 0, 0, 30));
    if (m_outline) {
        painter.setPen(QPen(*m_outline, 1));
        painter.drawPath(shape);
    }

    // Symbol and title centred together.
    const QFontMetricsF metrics(font());
    const qreal iconSide = symbolSize();
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal contentWidth = textWidth + (m_symbol.isEmpty() ? 0 : iconSide + symbolSpacing);
    qreal x = (width() - contentWidth) / 2;
    if (!m_symbol.isEmpty()) {
        const QPixmap icon = Icons::pixmap(m_symbol, iconSide, m_content, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, (height() - iconSide) / 2), icon);
        x += iconSide + symbolSpacing;
    }
    painter.setPen(m_content);
    painter.setFont(font());
    // The extra pixel of width keeps rounding from clipping the last letter.
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
