/*
 * Turns stored settings into values the settings page can use directly, and into the texts it
 * shows. The readers go through StoredSettings or a settings key and write nothing; the text
 * functions depend only on their arguments.
 */
#include "dashboard/settings/SettingsRules.h"

#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "platform/settings/StoredSettings.h"
#include "ui/kit/Texts.h"


namespace SettingsRules {

double similarityThreshold(const Settings& settings)
{
    return StoredSettings::defaultSimilarityThreshold(settings);
}

FullLibraryScanViewModel::DuplicateMatchingCriteria duplicateMatchingCriteria(const Settings& settings)
{
    // Two steps: the stored raw value is read, then the engine tries to match it to a criterion.
    // No match gives an empty optional, which the next line replaces with similarPhotos.
    const auto criteria =
        FullLibraryScanViewModel::duplicateMatchingCriteria(StoredSettings::duplicateMatchingCriteria(settings));
    return criteria.value_or(FullLibraryScanViewModel::DuplicateMatchingCriteria::similarPhotos);
}

std::optional<QString> exportLocationPath(const Settings& settings)
{
    return settings.stringValue(SettingsKeys::defaultExportLocationPath);
}

QString localFolderCountText(qint64 count)
{
    // Only exactly 1 takes the singular; 0 and 2 both get the "s".
    return countText(count) + QStringLiteral(" local folder") + (count == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" added");
}

QString similarityValueText(double threshold)
{
    return percentText(threshold);
}

QString exportPathText(const std::optional<QString>& path)
{
    // The placeholder stands in for a missing path only; a path that is present is shown
    // unchanged, even an empty one.
    return path.value_or(QStringLiteral("Default location not set"));
}

} // namespace SettingsRules
