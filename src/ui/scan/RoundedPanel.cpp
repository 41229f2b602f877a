/*
 * Paints a rounded background for whatever child widgets are placed on it.
 */
#include "ui/scan/RoundedPanel.h"

#include "ui/theme/Shapes.h"

#include <QPainter>

RoundedPanel::RoundedPanel(qreal radius, const QColor& fill, std::optional<QColor> border, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fill)
    , m_border(std::move(border))
{
}

void RoundedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a border, the shape moves in by half a pixel so the 1-pixel line stays wholly inside
    // the widget; without one, the fill reaches the edges.
    const QRectF frame = m_border ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    const QPainterPath shape = Shapes::continuousRoundedRect(frame, m_radius);
    painter.fillPath(shape, m_fill);
    if (m_border) {
        painter.setPen(QPen(*m_border, 1));
        painter.drawPath(shape);
    }
}
