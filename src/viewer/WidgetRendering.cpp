/*
 * Keeps a widget's drawing in the caller's pixmap and paints it again only when it is stale or the
 * device size or pixel ratio has changed.
 */
#include "viewer/WidgetRendering.h"

#include <QPainter>
#include <QWidget>

void renderOnce(QPixmap& rendered, const QWidget& widget, bool stale, const std::function<void(QPainter&)>& paint)
{
    const qreal ratio = widget.devicePixelRatioF();
    const QSize deviceSize = (QSizeF(widget.size()) * ratio).toSize();
    if (!stale && rendered.size() == deviceSize && rendered.devicePixelRatio() == ratio)
        return;
    rendered = QPixmap(deviceSize);
    // Set before the painter opens, so that `paint` draws in the widget's own coordinates.
    rendered.setDevicePixelRatio(ratio);
    rendered.fill(Qt::transparent);
    QPainter painter(&rendered);
    paint(painter);
}
