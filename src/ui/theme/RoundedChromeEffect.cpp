/*
 * Paints a widget's rendered pixmap back inside a rounded, shadowed panel. boundingRectFor()
 * reserves the room the shadows need, and draw() paints into it from the back layer to the front.
 * setPresentation() stores the progress and corner that the next draw() reads.
 */
#include "ui/theme/RoundedChromeEffect.h"

#include "ui/theme/Shapes.h"

#include <QPainter>

#include <algorithm>

RoundedChromeEffect::RoundedChromeEffect(qreal cornerRadius, QColor fill, QColor border, QList<ShadowStyle> shadows,
                                         QObject* parent)
    : QGraphicsEffect(parent)
    , m_radius(cornerRadius)
    , m_fill(std::move(fill))
    , m_border(std::move(border))
    , m_shadows(std::move(shadows))
{
}

void RoundedChromeEffect::setPresentation(qreal progress, Qt::Corner anchor)
{
    m_presentation = std::clamp(progress, 0.0, 1.0);
    m_anchor = anchor;
    update();
}

QRectF RoundedChromeEffect::boundingRectFor(const QRectF& rect) const
{
    // Without these margins the shadows would be cut off at the widget's edge. One shadow of
    // radius 10 moved down by 4 pads 16, giving 12 above and 20 below.
    return rect.marginsAdded(Shadow::extent({m_shadows.constData(), size_t(m_shadows.size())}));
}

void RoundedChromeEffect::draw(QPainter* painter)
{
    QPoint offset;
    // NoPad keeps the pixmap to the widget itself, so `rect` below is the panel without its shadow
    // margins.
    const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (content.isNull() || m_presentation <= 0.0)
        return;
    const QRectF rect(offset, content.deviceIndependentSize());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_presentation < 1.0) {
        const QPointF anchor = m_anchor == Qt::TopLeftCorner ? rect.topLeft()
            : m_anchor == Qt::TopRightCorner               ? rect.topRight()
            : m_anchor == Qt::BottomLeftCorner             ? rect.bottomLeft()
                                                           : rect.bottomRight();
        // Progress 0.5 gives scale 0.98 at half opacity.
        const qreal scale = 0.96 + 0.04 * m_presentation;
        // Moving the anchor to the origin around the scaling keeps that corner fixed while the
        // rest grows towards it or away.
        painter->translate(anchor);
        painter->scale(scale, scale);
        painter->translate(-anchor);
        painter->setOpacity(m_presentation);
    }
    Shadow::paint(*painter, rect, m_radius, {m_shadows.constData(), size_t(m_shadows.size())});
    const QPainterPath shape = Shapes::continuousRoundedRect(rect, m_radius);
    painter->fillPath(shape, m_fill);
    // The inner save confines the clip to the content; the border is stroked after it is lifted.
    painter->save();
    painter->setClipPath(shape);
    painter->drawPixmap(offset, content);
    painter->restore();
    painter->setPen(QPen(m_border, 1));
    painter->setBrush(Qt::NoBrush);
    // Half a point in, so the centred stroke stays inside the panel's own pixels.
    painter->drawPath(Shapes::continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5));
    painter->restore();
}
