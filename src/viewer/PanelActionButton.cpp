/*
 * Draws a button by hand: a rounded outline, then symbol and title centred as one group. Both
 * measurements are cached in mutable members, m_hint for the natural size and m_title for the
 * title fitted to the current width. Each cache stores the inputs it was made from and is compared
 * with them on use, so changing the text or font needs no explicit invalidation.
 */
#include "viewer/PanelActionButton.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/FitLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal symbolSize = 12;
constexpr qreal symbolGap = 5;
constexpr int verticalPadding = 9;
constexpr int horizontalPadding = 6;
}

PanelActionButton::PanelActionButton(const QString& title, const QString& symbol, const QColor& tint, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_tint(tint)
{
    setText(title);
    setFont(Fonts::system(11, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelActionButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    // A repaint is enough: the symbol is drawn at a constant size, so the size hint can't change.
    update();
}

QSize PanelActionButton::sizeHint() const
{
    if (!m_hint || m_hint->text != text() || m_hint->font != font()) {
        const QFontMetricsF metrics(font());
        // The sum is cut to whole pixels before padding is added: a title of 60.4 gives int(77.4)
        // + 12 = 89.
        m_hint = Hint{text(), font(),
                      QSize(int(metrics.horizontalAdvance(text()) + symbolSize + symbolGap) + 2 * horizontalPadding,
                            int(metrics.height()) + 2 * verticalPadding)};
    }
    return m_hint->size;
}

const PanelActionButton::Title& PanelActionButton::title(qreal available) const
{
    if (m_title.available != available || m_title.text != text() || m_title.font != font()) {
        // The fit may change both font and text, so the width is measured from its results and not
        // from the button's own.
        FitLabel::Fit fit = FitLabel::fit(text(), font(), available, 0.8);
        const qreal width = QFontMetricsF(fit.font).horizontalAdvance(fit.text);
        m_title = {text(), font(), available, std::move(fit), width};
    }
    return m_title;
}

QSize PanelActionButton::minimumSizeHint() const
{
    // Allows a width far below the hint, where title() fits the text to the room left; the height
    // never shrinks.
    return QSize(40, sizeHint().height());
}

void PanelActionButton::changeEvent(QEvent* event)
{
    // paintEvent() takes the opacity from isEnabled(), so a change of that state needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void PanelActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled button is drawn at 0.45, as the not-renamable "Rename" is.
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    // Half a pixel inwards, so the 1-wide outline lies within the widget and isn't clipped at its
    // edges.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = Shapes::continuousRoundedRect(shape, 10);
    painter.fillPath(path, isDown() ? Palette::surfaceSubtle() : Palette::card());
    painter.setPen(QPen(Palette::withOpacity(m_tint, 0.35), 1));
    painter.drawPath(path);

    // At width 120 this leaves 120 - 12 - 12 - 5 = 91 for the title.
    const qreal available = width() - 2 * horizontalPadding - symbolSize - symbolGap;
    // Refers to the cache itself, so it holds these values only until title() is called with other
    // inputs.
    const Title& shown = title(available);
    const FitLabel::Fit& fit = shown.fit;
    const qreal textWidth = shown.width;
    const qreal contentWidth = symbolSize + symbolGap + textWidth;
    // With a 60-wide title at width 120 the group is 77 wide: the symbol starts at 21.5 and the
    // title at 38.5.
    qreal x = (width() - contentWidth) / 2;
    const QPixmap symbol = Icons::pixmap(m_symbol, symbolSize, m_tint, devicePixelRatioF());
    painter.drawPixmap(QPointF(x, (height() - symbolSize) / 2), symbol);
    x += symbolSize + symbolGap;
    painter.setFont(fit.font);
    painter.setPen(m_tint);
    // The extra pixel keeps rounding of the measured width from cutting the last glyph.
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, fit.text);
}
