#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The application's own pictures by the names the screens use: "gallery", "doc",
// "home_d", "external" (drawn as SVG) and "headerbg.png", compiled into the program's
// resources under ":/images".
namespace Artwork {
// The file name inside the images folder: "gallery" -> "gallery.svg"; a name with an
// extension stands as it is.
QString fileName(const QString& name);
// ":/images/<file name>".
QString resourcePath(const QString& name);
// The picture at `path` scaled to fit `size` with its aspect ratio kept (vector art drawn
// at the target resolution, never scaled up from a bitmap of the art); a null pixmap, and
// a log line, when it cannot be read.
QPixmap render(const QString& path, const QSize& size, qreal devicePixelRatio = 1.0);
// render() of the named picture from the resources, cached.
QPixmap pixmap(const QString& name, const QSize& size, qreal devicePixelRatio = 1.0);
}
