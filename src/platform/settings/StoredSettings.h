#pragma once

#include <QString>

class Settings;

// The shared user settings read and written with the type and default their readers expect,
// so no writer can store a value its reader would pass over as absent.
namespace StoredSettings {

inline constexpr double defaultSimilarityThresholdValue = 0.8;
// The range the similarity sliders offer.
inline constexpr double minimumSimilarityThreshold = 0.3;
inline constexpr double maximumSimilarityThreshold = 0.98;
inline constexpr auto defaultDuplicateMatchingCriteria = "similarPhotos";

bool autoScanOnLaunch(const Settings& settings);
void setAutoScanOnLaunch(Settings& settings, bool on);
bool notifyOnScanComplete(const Settings& settings);
void setNotifyOnScanComplete(Settings& settings, bool on);
bool defaultKeepBestAutomatically(const Settings& settings);
void setDefaultKeepBestAutomatically(Settings& settings, bool on);
// Within the sliders' range: a hand-edited 1e308 would otherwise show as a huge percent and
// match nobody. A whole number counts as a number; absent, other types, NaN and infinities
// give the default.
double defaultSimilarityThreshold(const Settings& settings);
void setDefaultSimilarityThreshold(Settings& settings, double threshold);
// The stored raw criterion; its reader maps text it does not know to the default.
QString duplicateMatchingCriteria(const Settings& settings);
void setDuplicateMatchingCriteria(Settings& settings, const QString& rawValue);
bool photosLibraryEnabled(const Settings& settings);
void setPhotosLibraryEnabled(Settings& settings, bool on);

} // namespace StoredSettings
