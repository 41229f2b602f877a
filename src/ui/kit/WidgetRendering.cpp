/*
 * Keeps a widget's painting in pixmaps that are reused while its device size and pixel ratio stay
 * the same. The list variant looks for a match first and has renderOnce draw a missing one, so
 * both share one way of painting.
 */
#include "ui/kit/WidgetRendering.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

void renderOnce(QPixmap& rendered, const QWidget& widget, bool stale, const std::function<void(QPainter&)>& paint)
{
    const qreal ratio = widget.devicePixelRatioF();
    const QSize deviceSize = (QSizeF(widget.size()) * ratio).toSize();
    if (!stale && rendered.size() == deviceSize && rendered.devicePixelRatio() == ratio)
        return;
    rendered = QPixmap(deviceSize);
    rendered.setDevicePixelRatio(ratio);
    rendered.fill(Qt::transparent);
    QPainter painter(&rendered);
    paint(painter);
}

const QPixmap& renderOncePerSize(QList<QPixmap>& kept, qsizetype keep, const QWidget& widget,
                                 const std::function<void(QPainter&)>& paint)
{
    const qreal ratio = widget.devicePixelRatioF();
    const QSize deviceSize = (QSizeF(widget.size()) * ratio).toSize();
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept[i].size() == deviceSize && kept[i].devicePixelRatio() == ratio) {
            // A hit moves to the front, which keeps the list in order of use.
            kept.move(i, 0);
            return kept.front();
        }
    }
    QPixmap rendered;
    renderOnce(rendered, widget, true, paint);
    kept.prepend(std::move(rendered));
    // Even a `keep` of zero leaves one entry, since the returned reference points into the list.
    while (kept.size() > std::max<qsizetype>(keep, 1))
        kept.removeLast();
    return kept.front();
}
