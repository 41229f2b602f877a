/*
 * Draws the application's pictures at the exact pixel size a screen needs. pixmap() looks in Qt's
 * shared pixmap cache first and otherwise has render() draw the resource, through the SVG renderer
 * or the image reader depending on the extension.
 */
#include "ui/kit/Artwork.h"

#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

Q_LOGGING_CATEGORY(lcArtwork, "trelvane.artwork")

QString Artwork::fileName(const QString& name)
{
    return name.contains(u'.') ? name : name + QStringLiteral(".svg");
}

QString Artwork::resourcePath(const QString& name)
{
    return QStringLiteral(":/images/") + fileName(name);
}

QPixmap Artwork::render(const QString& path, const QSize& size, qreal devicePixelRatio)
{
    // Sizes come in logical units: 24x24 at a ratio of 2 is drawn as 48x48 pixels. An empty size
    // gives a null pixmap without a log line.
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    if (pixels.isEmpty())
        return {};
    QImage image;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (renderer.isValid()) {
            // Art of 100x50 fitted into 48x48 pixels becomes 48x24, so the result can be smaller
            // than the size asked for.
            const QSize drawn = renderer.defaultSize().scaled(pixels, Qt::KeepAspectRatio);
            image = QImage(drawn, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised pixels, so it must be cleared before painting.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
        }
    } else {
        QImageReader reader(path);
        const QSize source = reader.size();
        if (source.isValid())
            reader.setScaledSize(source.scaled(pixels, Qt::KeepAspectRatio));
        image = reader.read();
    }
    if (image.isNull()) {
        qCWarning(lcArtwork) << "cannot draw the picture" << path;
        return {};
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // Without the ratio, the 48x24 pixels would show at twice the intended size.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QPixmap Artwork::pixmap(const QString& name, const QSize& size, qreal devicePixelRatio)
{
    // The ratio is part of the key, so screens of different density do not share a pixmap.
    const QString key = QStringLiteral("trelvane-artwork:%1:%2x%3@%4")
                            .arg(name).arg(size.width()).arg(size.height()).arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap result = render(resourcePath(name), size, devicePixelRatio);
    // Failures are not cached: a later call tries again and logs again.
    if (!result.isNull())
        QPixmapCache::insert(key, result);
    return result;
}
