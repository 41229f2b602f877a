/*
 * Turns stored settings into values the dashboard can use directly, filling in a default when a
 * key is absent or its value is unusable, then formats such values as display text. The export
 * path is the exception: it stays optional until exportPathText replaces a missing one with a
 * phrase.
 */
#include "dashboard/settings/StoredSettings.h"

#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "ui/kit/Texts.h"

#include <cmath>

namespace StoredSettings {

bool autoScanOnLaunch(const Settings& settings)
{
    return settings.boolValue(SettingsKeys::autoScanOnLaunch, false);
}

bool notifyOnScanComplete(const Settings& settings)
{
    return settings.boolValue(SettingsKeys::notifyOnScanComplete, false);
}

bool keepBestAutomatically(const Settings& settings)
{
    return settings.boolValue(SettingsKeys::defaultKeepBestAutomatically, true);
}

double similarityThreshold(const Settings& settings)
{
    const auto stored = settings.doubleValue(SettingsKeys::defaultSimilarityThreshold);
    // NaN and infinity are treated like a missing value, since either would make comparisons
    // against the threshold meaningless.
    if (!stored || !std::isfinite(*stored))
        return defaultSimilarityThreshold;
    return *stored;
}

FullLibraryScanViewModel::DuplicateMatchingCriteria duplicateMatchingCriteria(const Settings& settings)
{
    const auto raw = settings.stringValue(SettingsKeys::duplicateMatchingCriteria);
    // Absent and unrecognised text both end as nullopt and so fall back to similarPhotos. The
    // match is case-sensitive: "exactMatch" is found, "ExactMatch" is not.
    const auto criteria = raw ? FullLibraryScanViewModel::duplicateMatchingCriteria(*raw) : std::nullopt;
    return criteria.value_or(FullLibraryScanViewModel::DuplicateMatchingCriteria::similarPhotos);
}

std::optional<QString> exportLocationPath(const Settings& settings)
{
    return settings.stringValue(SettingsKeys::defaultExportLocationPath);
}

QString localFolderCountText(qint64 count)
{
    return countText(count) + QStringLiteral(" local folder") + (count == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" added");
}

QString similarityValueText(double threshold)
{
    return percentText(threshold);
}

QString exportPathText(const std::optional<QString>& path)
{
    return path.value_or(QStringLiteral("Default location not set"));
}

} // namespace StoredSettings
