#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Icons by the symbol names the interface uses ("gearshape", "lock.fill"), drawn from the
// SVG files the build places in an "icons" folder beside the executable and tinted to one
// colour. Rendered pixmaps are cached.
namespace Icons {
// The folder the icons are read from.
QString directory();
// Whether an SVG exists for `symbol`.
bool exists(const QString& symbol);
// The symbol drawn to fit a square of `size` logical pixels in `tint`; a transparent
// pixmap when the symbol has no icon (logged once per symbol).
QPixmap pixmap(const QString& symbol, qreal size, const QColor& tint, qreal devicePixelRatio = 1.0);
// A filled symbol in two colours: its body ("info.circle.fill"'s disc) in `secondary` and the
// glyph cut out of it (the "i") in `primary`, as over a photo, where a cut-out would show
// the photo instead.
QPixmap twoTonePixmap(const QString& symbol, qreal size, const QColor& primary, const QColor& secondary,
                      qreal devicePixelRatio = 1.0);
QIcon icon(const QString& symbol, qreal size, const QColor& tint);
}
