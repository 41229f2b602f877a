/*
 * Turns SVG files in a folder beside the executable into tinted pixmaps and keeps the results in
 * Qt's global pixmap cache. pixmap() does the drawing; twoTonePixmap() recolours its result, and
 * icon() collects two densities of it. A symbol without a usable file gives a transparent picture
 * and a logged warning, not an error.
 */
#include "ui/theme/Icons.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>

Q_LOGGING_CATEGORY(lcIcons, "trelvane.icons")

namespace {

QString svgPath(const QString& symbol)
{
    return Icons::directory() + u'/' + symbol + QStringLiteral(".svg");
}

} // namespace

QString Icons::directory()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/icons");
}

// Looks only for the file; one that is not valid SVG still draws as a blank picture.
bool Icons::exists(const QString& symbol)
{
    return QFileInfo::exists(svgPath(symbol));
}

QPixmap Icons::pixmap(const QString& symbol, qreal size, const QColor& tint, qreal devicePixelRatio)
{
    // A size of 18 at ratio 1.5 gives 27 pixels. The lower limit of 1 keeps the image valid when
    // the size rounds to 0.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    const QString key = QStringLiteral("trelvane-icon:%1:%2:%3").arg(symbol).arg(pixels).arg(tint.rgba());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svgPath(symbol));
    if (renderer.isValid()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        // The SVGs draw in one colour; keep their coverage and replace the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    } else {
        static QSet<QString> reported;
        // The blank picture is cached too, but each size and tint has its own entry and entries
        // can be evicted, so this set is what limits the warning to one per symbol.
        if (!reported.contains(symbol)) {
            reported.insert(symbol);
            qCWarning(lcIcons) << "no icon for symbol" << symbol;
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

// Draws the symbol in the secondary colour, then fills its enclosed holes with the primary. The
// secondary must be opaque, because only pixels of alpha 255 stop the flood; with a translucent
// one the whole picture would count as outside and no primary would show.
QPixmap Icons::twoTonePixmap(const QString& symbol, qreal size, const QColor& primary, const QColor& secondary,
                             qreal devicePixelRatio)
{
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    const QString key = QStringLiteral("trelvane-icon2:%1:%2:%3:%4")
                            .arg(symbol)
                            .arg(pixels)
                            .arg(primary.rgba())
                            .arg(secondary.rgba());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    // The pixel access and the blending below rely on 32-bit premultiplied pixels, which toImage()
    // alone does not promise.
    QImage body = pixmap(symbol, size, secondary, devicePixelRatio).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    // The cut-outs are the clear pixels the outside cannot reach: flood the outside in from
    // the edges through every pixel that is not fully covered, then lay the primary colour
    // under everything else.
    const int w = body.width();
    const int h = body.height();
    QList<bool> outside(qsizetype(w) * h, false);
    QList<QPoint> pending;
    const auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h || outside[y * w + x])
            return;
        if (qAlpha(reinterpret_cast<const QRgb*>(body.constScanLine(y))[x]) == 255)
            return;
        // Marking a pixel before it is queued lets it enter the list only once, so the loop below
        // ends.
        outside[y * w + x] = true;
        pending.append(QPoint(x, y));
    };
    for (int x = 0; x < w; ++x) {
        visit(x, 0);
        visit(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        visit(0, y);
        visit(w - 1, y);
    }
    while (!pending.isEmpty()) {
        const QPoint p = pending.takeLast();
        visit(p.x() + 1, p.y());
        visit(p.x() - 1, p.y());
        visit(p.x(), p.y() + 1);
        visit(p.x(), p.y() - 1);
    }
    const QRgb under = qPremultiply(primary.rgba());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(body.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Outside pixels stay as drawn, including the soft outer edge, so no primary fringe
            // appears around the symbol.
            if (outside[y * w + x])
                continue;
            const QRgb over = line[x];
            // What the symbol leaves uncovered is filled by the primary. At alpha 100 the rest is
            // 155, so an opaque primary adds 155 and the pixel reaches 255; a clear pixel becomes
            // the primary itself, and a fully covered one does not change.
            const int rest = 255 - qAlpha(over);
            line[x] = qRgba(qRed(over) + qRed(under) * rest / 255, qGreen(over) + qGreen(under) * rest / 255,
                            qBlue(over) + qBlue(under) * rest / 255, qAlpha(over) + qAlpha(under) * rest / 255);
        }
    }
    QPixmap result = QPixmap::fromImage(body);
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon Icons::icon(const QString& symbol, qreal size, const QColor& tint)
{
    QIcon icon;
    // QIcon picks between the two by the screen's density: a size of 16 supplies 16 and 32 pixels.
    icon.addPixmap(pixmap(symbol, size, tint, 1.0));
    icon.addPixmap(pixmap(symbol, size, tint, 2.0));
    return icon;
}
