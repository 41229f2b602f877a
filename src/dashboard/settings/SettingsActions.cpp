/*
 * Carries out the settings changes that need an answer from the user or the desktop first, and
 * builds the two alerts that go with them. Each coroutine asks, suspends until the answer comes,
 * and writes or resets only after a positive one; a refusal leaves with nothing changed. The
 * alerts are plain data, and the presenter's answer is read as an index into their button list, so
 * the button order in resetConfirmation and the check in confirmResetAllData belong together.
 */
#include "dashboard/settings/SettingsActions.h"

#include "engine/FullLibraryScanViewModel.h"
#include "platform/bookmarks/FolderBookmark.h"
#include "platform/desktop/DesktopIntegration.h"
#include "platform/desktop/FolderChooser.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "platform/settings/StoredSettings.h"
#include "services/exports/ExportLocationStore.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcSettings, "trelvane.settings")
}

namespace SettingsActions {

QCoro::Task<std::optional<QString>> chooseDefaultExportFolder(FolderChooser& chooser, Settings& settings)
{
    FolderChooserRequest request;
    request.prompt = QStringLiteral("Set as Default");
    request.message = QStringLiteral("Choose a folder to use automatically for future exports.");
    request.startDirectory = ExportLocationStore::defaultExportFolder();
    request.canCreateFolders = true;
    // The request is a local of the coroutine, so it lives in the coroutine's frame and stays
    // valid while the chooser is open.
    auto choosing = chooser.chooseFolder(request);
    const std::optional<QString> folder = co_await choosing;
    if (!folder)
        co_return std::nullopt;
    // Made before either key is written, so a failure here leaves the old bookmark and the old
    // path as a matching pair.
    const auto bookmark = FolderBookmark::create(*folder);
    if (!bookmark) {
        // Showing a path that was never stored would promise exports a folder they cannot use.
        qCWarning(lcSettings) << "Could not bookmark the chosen export folder; the previous one stays";
        qCDebug(lcSettings) << "Unbookmarkable export folder:" << *folder;
        co_return std::nullopt;
    }
    // Both keys are written after the last early return and with no suspension between them, so
    // the stored path names the folder the bookmark was made from.
    settings.setData(SettingsKeys::defaultExportLocationBookmark, *bookmark);
    settings.setString(SettingsKeys::defaultExportLocationPath, *folder);
    co_return *folder;
}

QCoro::Task<bool> enableNotifications(DesktopIntegration& desktop, Settings& settings)
{
    auto asking = desktop.requestNotificationPermission();
    const bool granted = co_await asking;
    // A refusal writes nothing: a stored false stays false.
    if (granted)
        StoredSettings::setNotifyOnScanComplete(settings, true);
    co_return granted;
}

void disableNotifications(Settings& settings)
{
    StoredSettings::setNotifyOnScanComplete(settings, false);
}

AlertRequest notificationsUnavailableAlert()
{
    // Here the only refusal is a desktop where no notification service answered.
    AlertRequest alert;
    alert.title = QStringLiteral("Notifications Unavailable");
    alert.message = QStringLiteral(
        "Trelvane can\u2019t send notifications: your desktop has no notification service running. Once one is "
        "running, try again.");
    alert.buttons = {QStringLiteral("OK")};
    // Both indices point at the single button, so Return and Escape close the alert alike.
    alert.defaultButton = 0;
    alert.cancelButton = 0;
    return alert;
}

AlertRequest resetConfirmation()
{
    AlertRequest alert;
    alert.title = QStringLiteral("Reset All Scan Data?");
    alert.message = QStringLiteral(
        "This clears every scanned photo, person, and duplicate group Trelvane has indexed \u2014 including the "
        "new fields (perceptual hash, dimensions) needed for Similar Photos matching and the photo-detail "
        "preview. Your original photos and files are never touched. You'll need to run a new scan afterward.");
    alert.buttons = {QStringLiteral("Cancel"), QStringLiteral("Reset")};
    alert.defaultButton = 0;
    alert.cancelButton = 0;
    // An index into the buttons above: 0 is "Cancel", 1 is "Reset". Reordering them also means
    // changing the comparison in confirmResetAllData.
    alert.destructiveButton = 1;
    return alert;
}

QCoro::Task<bool> confirmResetAllData(Presenter& presenter, FullLibraryScanViewModel& engine)
{
    auto asking = presenter.present(resetConfirmation());
    const int answer = co_await asking;
    // Any answer other than the index of "Reset" counts as a no.
    if (answer != 1)
        co_return false;
    engine.resetAllScanData();
    co_return true;
}

} // namespace SettingsActions
