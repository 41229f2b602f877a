#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>

#include <span>
#include <QPainter>
#include <QPixmap>
#include <QRectF>

// A soft drop shadow of a rounded rectangle, as its platform draws them: the shape filled
// with `color`, blurred by `radius` and moved by `offset`.
struct ShadowStyle {
    QColor color;
    qreal radius = 0;
    QPointF offset;
};

namespace Shadow {
// How far the shadows reach outside a shape of the given size, per side.
QMarginsF extent(std::span<const ShadowStyle> shadows);

// The blurred coverage of the shape, `radius * 1.5 + 1` wider on each side. Large shapes are
// blurred without their identical middle, which is put back by repetition; with
// `repeatMiddle` false every pixel is blurred (the slow reference).
QImage alphaMask(QSizeF shape, qreal cornerRadius, qreal radius, qreal dpr, bool repeatMiddle = true);

// Paints the shadows of the rounded rectangle `shape` (corner radius `cornerRadius`).
// The blurred picture is cached per size, corner and shadow set, so repaints only blit it.
void paint(QPainter& painter, const QRectF& shape, qreal cornerRadius, std::span<const ShadowStyle> shadows);
}
