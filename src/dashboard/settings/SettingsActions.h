#pragma once

#include "platform/desktop/Presenter.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class DesktopIntegration;
class FolderChooser;
class FullLibraryScanViewModel;
class Settings;

// The settings actions that do more than store a value. They touch only the settings, the
// engine and the desktop services, which outlive the screen, so an answer that arrives after
// the screen is gone is still applied; the screen shows the outcome only while it exists.
namespace SettingsActions {

// Asks for the default export folder and stores its bookmark and path together. Gives the
// path to show: the chosen folder once stored; nothing when the user cancelled or no
// bookmark could be made, and then the stored folder and keys stay as they were.
QCoro::Task<std::optional<QString>> chooseDefaultExportFolder(FolderChooser& chooser, Settings& settings);

// Stores true only once the desktop's notification service has answered; gives whether it
// did. Switching off asks nothing.
QCoro::Task<bool> enableNotifications(DesktopIntegration& desktop, Settings& settings);
void disableNotifications(Settings& settings);
AlertRequest notificationsUnavailableAlert();

// Asks first (Return and Escape answer "Cancel"; only "Reset" resets), then clears all scan
// data. Gives whether it did.
QCoro::Task<bool> confirmResetAllData(Presenter& presenter, FullLibraryScanViewModel& engine);
AlertRequest resetConfirmation();

} // namespace SettingsActions
