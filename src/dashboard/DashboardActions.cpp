/*
 * Turns dashboard taps into changes on the engine, the stored settings and the selected tab. It
 * keeps no state: each function gets what it acts on as arguments, and tapSourceRow hands a
 * photo-library row on to togglePhotosLibrary. For folder and category rows the row supplies an
 * identifier, and the current engine or category entry supplies the rest.
 */
#include "dashboard/DashboardActions.h"

#include "dashboard/QuickSourceCategory.h"
#include "engine/FullLibraryScanViewModel.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "platform/settings/StoredSettings.h"
#include "ui/AppTab.h"

#include <algorithm>

namespace DashboardActions {

void togglePhotosLibrary(FullLibraryScanViewModel& engine, Settings& settings)
{
    // Read once, before the engine changes, so the engine and the settings get the same value.
    const bool enabled = !engine.photosLibraryEnabled();
    engine.setPhotosLibraryEnabled(enabled);
    StoredSettings::setPhotosLibraryEnabled(settings, enabled);
}

void tapSourceRow(FullLibraryScanViewModel& engine, Settings& settings, const DashboardFigures::SourceRow& row)
{
    using Tap = DashboardFigures::SourceRow::Tap;
    switch (row.tap) {
    case Tap::togglePhotosLibrary:
        togglePhotosLibrary(engine, settings);
        return;
    // Both kinds share one path because the engine's present state decides between them; the new
    // setting likewise comes from source->isEnabled, not from the row's check box.
    case Tap::toggleSource:
    case Tap::reconnectSource: {
        const auto& sources = engine.folderSources();
        const auto source = std::find_if(sources.cbegin(), sources.cend(),
                                         [&](const FolderSource& s) { return s.id == row.sourceId; });
        if (source == sources.cend())
            return;
        if (engine.sourcesNeedingReconnect().contains(source->id))
            engine.reconnectFolderSource(source->id);
        else
            engine.setFolderSource(source->id, !source->isEnabled);
        return;
    }
    case Tap::addCategory: {
        const auto& categories = QuickSourceCategory::all();
        const auto category = std::find_if(categories.cbegin(), categories.cend(),
                                           [&](const QuickSourceCategory& c) { return c.key == row.categoryKey; });
        if (category == categories.cend())
            return;
        engine.addFolderSource(category->key, category->suggestedDirectory(engine.volumesRoot()));
        return;
    }
    }
}

void startScanOnPeople(FullLibraryScanViewModel& engine, const std::function<void(AppTab)>& select)
{
    select(AppTab::people);
    engine.startScan();
}

void openSimilarImages(Settings& settings, const std::function<void(AppTab)>& select)
{
    // Stored before the switch, so the criterion is in place when the Duplicates screen comes up.
    StoredSettings::setDuplicateMatchingCriteria(settings,
                       FullLibraryScanViewModel::rawValue(FullLibraryScanViewModel::DuplicateMatchingCriteria::similarPhotos));
    select(AppTab::duplicates);
}

} // namespace DashboardActions
