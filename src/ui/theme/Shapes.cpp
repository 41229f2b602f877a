#include "ui/theme/Shapes.h"

#include <algorithm>

QPainterPath Shapes::continuousRoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    // The curve spans 1.28 radii along each edge; the control points sit close to the
    // corner, which flattens the start of the curve compared with a circular arc.
    const qreal limit = std::min(rect.width(), rect.height()) / 2.0;
    const qreal span = std::clamp(radius * 1.28, 0.0, limit);
    if (span <= 0.0) {
        path.addRect(rect);
        return path;
    }
    const qreal near = span * 0.36;
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    path.moveTo(l + span, t);
    path.lineTo(r - span, t);
    path.cubicTo(r - near, t, r, t + near, r, t + span);
    path.lineTo(r, b - span);
    path.cubicTo(r, b - near, r - near, b, r - span, b);
    path.lineTo(l + span, b);
    path.cubicTo(l + near, b, l, b - near, l, b - span);
    path.lineTo(l, t + span);
    path.cubicTo(l, t + near, l + near, t, l + span, t);
    path.closeSubpath();
    return path;
}

QPainterPath Shapes::capsule(const QRectF& rect)
{
    QPainterPath path;
    const qreal radius = std::min(rect.width(), rect.height()) / 2.0;
    path.addRoundedRect(rect, radius, radius);
    return path;
}
