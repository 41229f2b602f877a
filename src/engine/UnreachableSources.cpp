/*
 * Builds the wording for folder sources a scan had to skip, as a full sentence or a short note.
 * Both pass the names to joinedNames once an empty list is ruled out, and choose singular or
 * plural wording by the number of names.
 */
#include "engine/UnreachableSources.h"

#include "engine/QuotedName.h"

namespace {

// Needs at least one name, because takeLast requires an element. The last name is set apart so
// that "and" stands only before it: A, B and C join as "A", "B" and "C".
QString joinedNames(const QStringList& sourceNames)
{
    QStringList quoted;
    for (const QString& name : sourceNames)
        quoted.append(quotedName(name));
    const QString last = quoted.takeLast();
    return quoted.isEmpty() ? last : quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

QString UnreachableSources::sentence(const QStringList& sourceNames)
{
    if (sourceNames.isEmpty())
        return {};
    return sourceNames.size() == 1
        ? QStringLiteral("%1 could not be reached, so it was not scanned; its photos are kept.").arg(joinedNames(sourceNames))
        : QStringLiteral("%1 could not be reached, so they were not scanned; their photos are kept.")
              .arg(joinedNames(sourceNames));
}

QString UnreachableSources::note(const QStringList& sourceNames)
{
    if (sourceNames.isEmpty())
        return {};
    return sourceNames.size() == 1
        ? QStringLiteral("%1 was not scanned: not connected").arg(joinedNames(sourceNames))
        : QStringLiteral("%1 were not scanned: not connected").arg(joinedNames(sourceNames));
}
