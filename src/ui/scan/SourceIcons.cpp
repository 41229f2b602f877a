/*
 * Picks a picture from one of two places: symbols go through the tinted icon drawing, other kinds
 * are looked up among the embedded images. A name with no image gives a null pixmap, which callers
 * must accept.
 */
#include "ui/scan/SourceIcons.h"

#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"

#include <QFile>
#include <QIcon>

QPixmap SourceIcons::pixmap(const ScanSourceChoice::SourceIcon& icon, qreal devicePixelRatio)
{
    constexpr qreal side = 18;
    if (icon.kind == ScanSourceChoice::SourceIcon::Kind::symbol)
        return Icons::pixmap(icon.name, side, Palette::textPrimary(), devicePixelRatio);
    // The order decides: where both files exist, the SVG is used.
    for (const char* extension : {".svg", ".png"}) {
        const QString path = QStringLiteral(":/images/") + icon.name + QLatin1String(extension);
        if (QFile::exists(path))
            return QIcon(path).pixmap(QSize(int(side), int(side)), devicePixelRatio);
    }
    return {};
}
