#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

// Where the viewer draws its picture in an area of W x H: fitted (aspect ratio kept) into
// W x H, or into H x W when a quarter turn puts it on its side, then rotated, scaled and
// moved about the area's centre. So a picture turned on its side still fits at zoom 1.
namespace PictureGeometry {

// rotation / 90, rounded half away from zero, absolute value.
int quarterTurns(double rotationDegrees);
bool isOnSide(double rotationDegrees);

// The picture's size before rotation and zoom.
QSizeF fittedSize(QSizeF pictureSize, QSizeF area, double rotationDegrees);

// Maps the fitted picture, as the rectangle (0, 0, fittedSize), into area coordinates.
QTransform transform(QSizeF pictureSize, QSizeF area, double rotationDegrees, double zoom, QPointF offset);

// The area the drawn picture covers (its bounding box after rotation).
QRectF coveredRect(QSizeF pictureSize, QSizeF area, double rotationDegrees, double zoom, QPointF offset);

} // namespace PictureGeometry
