#pragma once

#include "engine/FullLibraryScanViewModel.h"
#include "platform/settings/StoredSettings.h"

#include <QString>

#include <optional>

class Settings;

// The rules for stored settings that are out of reason, on top of the plain readers, and the
// texts the settings screen shows for them. Reading never writes.
namespace SettingsRules {

inline constexpr double defaultSimilarityThreshold = StoredSettings::defaultSimilarityThresholdValue;
inline constexpr double minimumSimilarityThreshold = StoredSettings::minimumSimilarityThreshold;
inline constexpr double maximumSimilarityThreshold = StoredSettings::maximumSimilarityThreshold;

// 0.8 when absent or not a finite number; otherwise within the slider's range.
double similarityThreshold(const Settings& settings);
// Similar photos when absent or not one of the four raw values.
FullLibraryScanViewModel::DuplicateMatchingCriteria duplicateMatchingCriteria(const Settings& settings);
// The default export folder's path as stored with its bookmark; nothing when absent.
std::optional<QString> exportLocationPath(const Settings& settings);

// "1 local folder added", "0 local folders added".
QString localFolderCountText(qint64 count);
// The threshold as a whole percent cut toward zero: 0.578 gives "57%".
QString similarityValueText(double threshold);
QString exportPathText(const std::optional<QString>& path);

} // namespace SettingsRules
