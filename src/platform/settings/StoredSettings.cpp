/*
 * Pairs a getter and a setter for each shared setting, all working on the caller's Settings and
 * keeping no state here. A getter falls back to its default both when the key is absent and when
 * the value carries another type tag. A setter changes the value in memory and queues the file
 * write, so it returns without waiting for the disk.
 */
#include "platform/settings/StoredSettings.h"

#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace StoredSettings {

bool autoScanOnLaunch(const Settings& settings)
{
    return settings.boolValue(SettingsKeys::autoScanOnLaunch, false);
}

void setAutoScanOnLaunch(Settings& settings, bool on)
{
    settings.setBool(SettingsKeys::autoScanOnLaunch, on);
}

bool notifyOnScanComplete(const Settings& settings)
{
    return settings.boolValue(SettingsKeys::notifyOnScanComplete, false);
}

void setNotifyOnScanComplete(Settings& settings, bool on)
{
    settings.setBool(SettingsKeys::notifyOnScanComplete, on);
}

bool defaultKeepBestAutomatically(const Settings& settings)
{
    return settings.boolValue(SettingsKeys::defaultKeepBestAutomatically, true);
}

void setDefaultKeepBestAutomatically(Settings& settings, bool on)
{
    settings.setBool(SettingsKeys::defaultKeepBestAutomatically, on);
}

double defaultSimilarityThreshold(const Settings& settings)
{
    const QString key = QString::fromLatin1(SettingsKeys::defaultSimilarityThreshold);
    std::optional<double> stored = settings.doubleValue(key);
    // The tags differ, so "int:1" is nothing to doubleValue(); read here as 1.0, it is then
    // clamped to 0.98.
    if (!stored)
        if (const std::optional<qint64> whole = settings.intValue(key))
            stored = double(*whole);
    // Must come before the clamp, which would pass NaN through and turn an infinity into a bound.
    if (!stored || !std::isfinite(*stored))
        return defaultSimilarityThresholdValue;
    return std::clamp(*stored, minimumSimilarityThreshold, maximumSimilarityThreshold);
}

void setDefaultSimilarityThreshold(Settings& settings, double threshold)
{
    // Stored unclamped: 0.1 is written as given and reads back as 0.3.
    settings.setDouble(SettingsKeys::defaultSimilarityThreshold, threshold);
}

QString duplicateMatchingCriteria(const Settings& settings)
{
    return settings.stringValue(SettingsKeys::duplicateMatchingCriteria,
                                QString::fromLatin1(defaultDuplicateMatchingCriteria));
}

void setDuplicateMatchingCriteria(Settings& settings, const QString& rawValue)
{
    settings.setString(SettingsKeys::duplicateMatchingCriteria, rawValue);
}

// A missing or wrongly typed value counts as on; only a stored false turns it off.
bool photosLibraryEnabled(const Settings& settings)
{
    return settings.boolValue(SettingsKeys::photosLibraryEnabled, true);
}

void setPhotosLibraryEnabled(Settings& settings, bool on)
{
    settings.setBool(SettingsKeys::photosLibraryEnabled, on);
}

} // namespace StoredSettings
