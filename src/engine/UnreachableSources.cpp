#include "engine/UnreachableSources.h"

#include "engine/QuotedName.h"

QString UnreachableSources::sentence(const QStringList& sourceNames)
{
    if (sourceNames.isEmpty())
        return {};
    QStringList quoted;
    for (const QString& name : sourceNames)
        quoted.append(quotedName(name));
    const QString last = quoted.takeLast();
    const QString names = quoted.isEmpty() ? last : quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return sourceNames.size() == 1
        ? QStringLiteral("%1 could not be reached, so it was not scanned; its photos are kept.").arg(names)
        : QStringLiteral("%1 could not be reached, so they were not scanned; their photos are kept.").arg(names);
}
