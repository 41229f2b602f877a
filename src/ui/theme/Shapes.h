#pragma once

#include <QPainterPath>
#include <QRectF>

namespace Shapes {
// A rounded rectangle with continuous corners: each corner starts its curve a little before
// a circular arc would and blends into the straight edge without a kink.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);
// A capsule (radius = half the shorter side).
QPainterPath capsule(const QRectF& rect);
}
