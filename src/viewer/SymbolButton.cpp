/*
 * Draws the button once into a pixmap and then repaints from that. Setters that alter the drawing
 * drop the pixmap and ask for a repaint; paintEvent() has it rendered again when needed and
 * applies the opacity while copying it to the screen.
 */
#include "viewer/SymbolButton.h"

#include "ui/kit/WidgetRendering.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Shapes.h"

#include <QPainter>

#include <cmath>

SymbolButton::SymbolButton(Look look, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    setCursor(Qt::PointingHandCursor);
    // Reachable with Tab, but a click does not take the focus from the widget that has it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolButton::setSymbol(const QString& symbol)
{
    if (m_look.symbol == symbol)
        return;
    m_look.symbol = symbol;
    m_rendered = QPixmap();
    update();
}

void SymbolButton::setTint(const QColor& tint)
{
    m_look.tint = tint;
    m_rendered = QPixmap();
    update();
}

void SymbolButton::setFillColor(const QColor& fill)
{
    m_look.fill = fill;
    m_rendered = QPixmap();
    update();
}

// The pixmap is kept, since opacity is not part of it.
void SymbolButton::setOpacity(qreal opacity)
{
    m_look.opacity = opacity;
    update();
}

QMarginsF SymbolButton::shadowMargins() const
{
    if (!m_look.shadow)
        return {};
    const ShadowStyle shadows[] = {*m_look.shadow};
    return Shadow::extent(shadows);
}

QSize SymbolButton::sizeHint() const
{
    // The shadow spills outside the shape, so the widget grows by its reach on every side.
    const QMarginsF margins = shadowMargins();
    // Rounded up to whole pixels so the shadow is not cut off: a reach of 3.5 becomes 4.
    return m_look.shapeSize.grownBy(QMargins(std::ceil(margins.left()), std::ceil(margins.top()),
                                             std::ceil(margins.right()), std::ceil(margins.bottom())));
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    // The pressed fill is darker, so a pixmap drawn for the other state cannot be reused.
    const bool pressChanged = m_renderedDown != isDown();
    m_renderedDown = isDown();
    renderOnce(m_rendered, *this, pressChanged, [this](QPainter& onto) { render(onto); });
    QPainter painter(this);
    painter.setOpacity(m_look.opacity);
    painter.drawPixmap(0, 0, m_rendered);
}

void SymbolButton::render(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF shape(QPointF(), QSizeF(m_look.shapeSize));
    shape.moveCenter(QRectF(rect()).center());
    // Half the shorter side, so the shadow follows the capsule drawn below, which is a circle when
    // the shape is square.
    const qreal radius = m_look.cornerRadius.value_or(std::min(shape.width(), shape.height()) / 2);
    if (m_look.shadow) {
        const ShadowStyle shadows[] = {*m_look.shadow};
        Shadow::paint(painter, shape, radius, shadows);
    }
    QColor fill = m_look.fill;
    if (isDown())
        fill = fill.darker(108);
    const QPainterPath path = m_look.cornerRadius ? Shapes::continuousRoundedRect(shape, radius) : Shapes::capsule(shape);
    painter.fillPath(path, fill);
    // Takes its pixel ratio from m_rendered, which must therefore be set up before render() runs.
    const QPixmap symbol = Icons::pixmap(m_look.symbol, m_look.symbolSize, m_look.tint, m_rendered.devicePixelRatio());
    // Back to logical units for centring: 28 pixels at a ratio of 2 are 14 points.
    const QSizeF symbolSize = QSizeF(symbol.size()) / symbol.devicePixelRatio();
    painter.drawPixmap(QPointF(shape.center().x() - symbolSize.width() / 2, shape.center().y() - symbolSize.height() / 2),
                       symbol);
}
