#include "viewer/RoundedBox.h"

#include "ui/theme/Shapes.h"

#include <QPainter>

RoundedBox::RoundedBox(qreal cornerRadius, QColor fill, std::optional<QColor> border, QWidget* parent)
    : QWidget(parent)
    , m_radius(cornerRadius)
    , m_fill(std::move(fill))
    , m_border(std::move(border))
{
}

void RoundedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the stroke lies inside the widget and is not clipped.
    const QPainterPath path = Shapes::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius);
    painter.fillPath(path, m_fill);
    if (m_border) {
        painter.setPen(QPen(*m_border, 1));
        painter.drawPath(path);
    }
}
