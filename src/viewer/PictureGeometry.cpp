/*
 * Computes the picture's placement as pure functions: fittedSize() picks the size, transform()
 * builds on it and coveredRect() maps the fitted rectangle through that transform.
 */
#include "viewer/PictureGeometry.h"

#include <cmath>

namespace PictureGeometry {

int quarterTurns(double rotationDegrees)
{
    return static_cast<int>(std::abs(std::round(rotationDegrees / 90.0)));
}

bool isOnSide(double rotationDegrees)
{
    return quarterTurns(rotationDegrees) % 2 == 1;
}

// A 4000 x 3000 picture turned 90 degrees in an 800 x 600 area is fitted into 600 x 800, giving
// 600 x 450, which covers 450 x 600 once rotated.
QSizeF fittedSize(QSizeF pictureSize, QSizeF area, double rotationDegrees)
{
    if (pictureSize.isEmpty() || area.isEmpty())
        return {};
    const QSizeF frame = isOnSide(rotationDegrees) ? area.transposed() : area;
    return pictureSize.scaled(frame, Qt::KeepAspectRatio);
}

QTransform transform(QSizeF pictureSize, QSizeF area, double rotationDegrees, double zoom, QPointF offset)
{
    const QSizeF fitted = fittedSize(pictureSize, area, rotationDegrees);
    // Read bottom-up: centre the picture on the origin, scale, rotate, then place it.
    QTransform result;
    result.translate(area.width() / 2 + offset.x(), area.height() / 2 + offset.y());
    // The rotation grows without wrapping; the remainder turns 450 into 90, a right angle that
    // QTransform handles exactly.
    result.rotate(std::fmod(rotationDegrees, 360.0));
    result.scale(zoom, zoom);
    result.translate(-fitted.width() / 2, -fitted.height() / 2);
    return result;
}

QRectF coveredRect(QSizeF pictureSize, QSizeF area, double rotationDegrees, double zoom, QPointF offset)
{
    const QSizeF fitted = fittedSize(pictureSize, area, rotationDegrees);
    return transform(pictureSize, area, rotationDegrees, zoom, offset).mapRect(QRectF(QPointF(), fitted));
}

} // namespace PictureGeometry
