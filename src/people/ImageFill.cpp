/*
 * Draws an image centred over a frame in its own proportions.
 */
#include "people/ImageFill.h"

#include <QPainter>

namespace ImageFill {

void paint(QPainter& painter, const QImage& image, const QPainterPath& clip, const QRectF& frame)
{
    if (image.isNull() || frame.isEmpty())
        return;
    // The larger ratio covers both directions: 200 x 100 in a 50 x 50 frame takes 0.5, not 0.25,
    // and is drawn 100 x 50.
    const qreal scale = std::max(frame.width() / image.width(), frame.height() / image.height());
    const QSizeF drawn(image.width() * scale, image.height() * scale);
    const QRectF target(frame.center().x() - drawn.width() / 2, frame.center().y() - drawn.height() / 2,
                        drawn.width(), drawn.height());
    // Restored below, or the clip would cut what the caller paints next, such as a face's badge.
    painter.save();
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

} // namespace ImageFill
