#pragma once

#include "dashboard/DashboardFigures.h"

#include <functional>

class FullLibraryScanViewModel;
class Settings;
enum class AppTab;

// What the dashboard's controls do, apart from its widgets. Every action acts on the engine
// and the settings, which outlive the dashboard, so none needs the screen afterwards.
namespace DashboardActions {

// Flips whether the next scan includes the photo library and stores the choice.
void togglePhotosLibrary(FullLibraryScanViewModel& engine, Settings& settings);

// A tap on a row of the scan-sources card. The row may be older than the engine's state, so
// a folder source is looked up again: one that needs reconnecting now is reconnected (never
// switched), one that is gone changes nothing.
void tapSourceRow(FullLibraryScanViewModel& engine, Settings& settings, const DashboardFigures::SourceRow& row);

// Switches to People and then starts the scan through `engine`, which the caller captured
// before switching: the switch deletes the dashboard.
void startScanOnPeople(FullLibraryScanViewModel& engine, const std::function<void(AppTab)>& select);

// The Duplicates screen on the similar-photos criterion, whatever was chosen there before.
void openSimilarImages(Settings& settings, const std::function<void(AppTab)>& select);

} // namespace DashboardActions
