#pragma once

#include "ui/theme/RoundedChromeEffect.h"

#include <QPainter>
#include <QRectF>

// The card look of every screen: a white fill clipped to a rounded rectangle of radius 16,
// a 1-point border, and two soft shadows. It sets no size and no margin of its own.
//
// As an effect on a widget it also clips the widget's content along the rounded corners and
// paints the shadows outside the widget, so callers keep their own layouts:
//     widget->setGraphicsEffect(new CardBackground);
// Widgets that draw their own cards call the two static painters around their content.
class CardBackground : public RoundedChromeEffect {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 16;

    explicit CardBackground(QObject* parent = nullptr);

    // Shadows and fill, drawn before the content.
    static void paintBackground(QPainter& painter, const QRectF& rect);
    // The border, drawn over the content.
    static void paintBorder(QPainter& painter, const QRectF& rect);
};
