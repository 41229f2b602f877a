#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace ImageFill {
// Draws the image scaled to fill `frame` (cropping what overflows), clipped to `clip`.
void paint(QPainter& painter, const QImage& image, const QPainterPath& clip, const QRectF& frame);
}
