#pragma once

#include <QList>
#include <QPixmap>

#include <functional>

class QPainter;
class QWidget;

// Chrome that repaints often (over the viewer's photo, with every step) but rarely changes
// draws itself once into `rendered` (transparent, the widget's size at its device pixel
// ratio) and copies it afterwards; `paint` runs again only when the size or ratio changed,
// or when `stale`.
void renderOnce(QPixmap& rendered, const QWidget& widget, bool stale, const std::function<void(QPainter&)>& paint);

// The same for chrome whose size changes back and forth (the viewer's thumbnail strip near
// either end of a list): the renderings of the last `keep` sizes are kept, the latest first.
const QPixmap& renderOncePerSize(QList<QPixmap>& kept, qsizetype keep, const QWidget& widget,
                                 const std::function<void(QPainter&)>& paint);
