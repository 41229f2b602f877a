/*
 * Paints a button by hand from a little stored state: the setters only record a fill, a gradient
 * flag or an opacity and ask for a repaint, and the paint handler reads them all. The size hint
 * and the painting use the same paddings and symbol size, so they have to change together or the
 * title no longer fits.
 */
#include "similar/HeaderActionButton.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 10;
constexpr int symbolSide = 14;
constexpr int symbolGap = 6;

} // namespace

HeaderActionButton::HeaderActionButton(const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_fill(Palette::textFaint())
{
    setFont(Fonts::system(13, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

// Clears the gradient flag, because painting prefers the gradient while it is set. The gradient
// setter leaves the plain colour stored.
void HeaderActionButton::setFill(const QColor& fill)
{
    m_fill = fill;
    m_gradient = false;
    update();
}

void HeaderActionButton::setGradientFill()
{
    m_gradient = true;
    update();
}

void HeaderActionButton::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

// For a title 40 wide and 16 high: 16 * 2 + 14 + 6 + 40 = 92 wide and 10 * 2 + 16 = 36 high.
QSize HeaderActionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {horizontalPadding * 2 + symbolSide + symbolGap + metrics.horizontalAdvance(text()),
            verticalPadding * 2 + std::max(symbolSide, metrics.height())};
}

void HeaderActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    if (m_gradient)
        painter.fillPath(shape, Palette::accentGradient(QRectF(rect())));
    else
        painter.fillPath(shape, m_fill);
    const int top = (height() - symbolSide) / 2;
    painter.drawPixmap(horizontalPadding, top,
                       Icons::pixmap(m_symbol, symbolSide, Qt::white, devicePixelRatioF()));
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect().adjusted(horizontalPadding + symbolSide + symbolGap, 0, -horizontalPadding, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}
