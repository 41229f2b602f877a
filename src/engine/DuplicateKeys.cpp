/*
 * Derives the comparison keys of duplicate grouping: one orders identifiers, the other brings
 * copies of a file together by name.
 */
#include "engine/DuplicateKeys.h"

#include <QList>
#include <QRegularExpression>

std::u32string identifierOrderKey(const QString& identifier)
{
    // Whole code points are compared because UTF-16 units sort differently: U+1F600 starts with
    // the unit D83D and would come before U+FF01.
    const QList<uint> codePoints = identifier.normalized(QString::NormalizationForm_C).toUcs4();
    return std::u32string(codePoints.cbegin(), codePoints.cend());
}

bool isBeforeInIdentifierOrder(const QString& a, const QString& b)
{
    return identifierOrderKey(a) < identifierOrderKey(b);
}

QString fileNameKey(const QString& path)
{
    const QString component = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = component.lastIndexOf(QLatin1Char('.'));
    QString base = component;
    QString extension;
    if (dot > 0 && dot < component.size() - 1) {
        base = component.left(dot);
        extension = component.mid(dot + 1);
    }
    static const QRegularExpression copyMarker(QStringLiteral(" \\(\\d+\\)$"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // Runs after the extension is split off, so the marker sits at the end: "IMG (2).JPG" gives
    // "IMG", then "img.jpg".
    base.remove(copyMarker);
    return (base + QLatin1Char('.') + extension).toLower();
}
