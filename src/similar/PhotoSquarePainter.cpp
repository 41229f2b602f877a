/*
 * Clips to the rounded shape, lays down the placeholder and then draws the enlarged photo over it.
 */
#include "similar/PhotoSquarePainter.h"

#include "ui/theme/Shapes.h"

void paintPhotoSquare(QPainter& painter, const QRectF& rect, const QImage& photo, const QColor& placeholder,
                      qreal radius)
{
    // Keeps the clip and the render hints from leaking into the caller's later painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(Shapes::continuousRoundedRect(rect, radius));
    painter.fillRect(rect, placeholder);
    if (!photo.isNull()) {
        // A 400 x 200 photo in a 100 x 100 square becomes 200 x 100 and starts 50 left of it; the
        // clip cuts both sides.
        const QSizeF scaled = QSizeF(photo.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(rect.center().x() - scaled.width() / 2, rect.center().y() - scaled.height() / 2,
                                 scaled.width(), scaled.height()),
                          photo);
    }
    painter.restore();
}
