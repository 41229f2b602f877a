/*
 * Keeps a set of folder paths as a string list under one settings key, where a missing key reads
 * as the empty set.
 */
#include "engine/SourceMountPoints.h"

#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"

#include <QStringList>

namespace SourceMountPoints {

QSet<QString> load(const Settings& settings)
{
    const QStringList stored = settings.stringListValue(SettingsKeys::sourceMountPoints).value_or(QStringList());
    return {stored.cbegin(), stored.cend()};
}

void store(Settings& settings, const QSet<QString>& folders)
{
    if (folders == load(settings))
        return;
    if (folders.isEmpty()) {
        settings.remove(SettingsKeys::sourceMountPoints);
        return;
    }
    // A QSet has no fixed order, so sorting makes equal sets produce the same stored list.
    QStringList sorted(folders.cbegin(), folders.cend());
    sorted.sort();
    settings.setStringList(SettingsKeys::sourceMountPoints, sorted);
}

} // namespace SourceMountPoints
