#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

// Paints a photo filling a rounded rectangle with continuous corners (aspect fill: the
// photo covers the whole, centred, cut at its longer sides) over the placeholder colour,
// which is all that shows while the photo is null.
void paintPhotoSquare(QPainter& painter, const QRectF& rect, const QImage& photo, const QColor& placeholder,
                      qreal radius);
