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

bool Icons::exists(const QString& symbol)
{
    return QFileInfo::exists(svgPath(symbol));
}

QPixmap Icons::pixmap(const QString& symbol, qreal size, const QColor& tint, qreal devicePixelRatio)
{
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

QIcon Icons::icon(const QString& symbol, qreal size, const QColor& tint)
{
    QIcon icon;
    icon.addPixmap(pixmap(symbol, size, tint, 1.0));
    icon.addPixmap(pixmap(symbol, size, tint, 2.0));
    return icon;
}
