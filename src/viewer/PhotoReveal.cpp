/*
 * Chooses by the identifier's kind how to show a photo on the desktop, and tells the user when
 * that fails. Local files go through a coroutine that waits for the desktop's answer, so the
 * caller returns before the outcome is known; library items open the library's folder instead. The
 * alert texts are built by separate functions that only read their arguments and show nothing
 * themselves.
 */
#include "viewer/PhotoReveal.h"

#include "engine/FullLibraryScanViewModel.h"
#include "platform/desktop/DesktopIntegration.h"
#include "platform/desktop/Presenter.h"
#include "services/records/PhotoIdentifier.h"
#include "ui/ScreenEnvironment.h"
#include "ui/desktop/DesktopOpening.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(revealLog, "app.trelvane.Trelvane.Reveal")

// The desktop and the presenter outlive every screen, so holding them across the wait is safe.
QCoro::Task<> revealFile(DesktopIntegration& desktop, Presenter& presenter, QString path)
{
    // The path is a by-value parameter and so lives in the coroutine's frame. It is still needed
    // for the alert after the wait, when the caller's string may be gone.
    auto reveal = desktop.reveal(path);
    const DesktopResult result = co_await reveal;
    if (result.ok)
        co_return;
    // The error may name the path, which is private.
    qCWarning(revealLog) << "Could not show a file in the file manager";
    qCDebug(revealLog) << result.error;
    auto telling = presenter.present(RevealAlerts::fileNotShown(path));
    co_await telling;
}

} // namespace

namespace RevealAlerts {

AlertRequest fileNotShown(const QString& path)
{
    const QFileInfo file(path);
    // Both values go into one arg() call, which replaces them in a single pass. A file name that
    // itself contains "%2" is therefore shown as it is. For /a/b/c.jpg the message names c.jpg and
    // the folder /a/b.
    return DesktopOpening::noFileManager(
        QStringLiteral("Trelvane couldn\u2019t show \u201C%1\u201D: no file manager answered, and its folder "
                       "couldn\u2019t be opened either. The photo is in \u201C%2\u201D.")
            .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())));
}

AlertRequest driveNotConnected(const QString& path, const QString& drive)
{
    AlertRequest alert;
    alert.title = QStringLiteral("Drive Not Connected");
    alert.message = QStringLiteral("\u201C%1\u201D can\u2019t be shown: %2. Its photos are kept; connect it and try "
                                   "again.")
                        .arg(QFileInfo(path).fileName(), SourceConnection::notConnected(drive));
    alert.buttons = {QStringLiteral("OK")};
    // Index 0 is the OK button, so dismissing the alert counts as pressing its only button.
    alert.cancelButton = 0;
    return alert;
}

AlertRequest libraryNotOpened(const QString& folder)
{
    return DesktopOpening::noFileManager(
        QStringLiteral("Trelvane couldn\u2019t open the photo library\u2019s folder \u201C%1\u201D: no file manager "
                       "answered.")
            .arg(QDir::toNativeSeparators(folder)));
}

} // namespace RevealAlerts

void revealInFinderOrPhotos(const QString& identifier, const ScreenEnvironment& environment)
{
    switch (PhotoIdentifier::kind(identifier)) {
    case PhotoIdentifier::Kind::File:
        // A file manager would show the empty folder the drive left, or nothing at all.
        if (const auto drive = environment.engine.notConnectedDriveOf(identifier)) {
            environment.presenter.present(RevealAlerts::driveNotConnected(PhotoIdentifier::rest(identifier), *drive));
            return;
        }
        // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
        // without being awaited.
        revealFile(environment.desktop, environment.presenter, PhotoIdentifier::rest(identifier));
        return;
    case PhotoIdentifier::Kind::Photos: {
        const QString folder = environment.photoLibraryFolder;
        // An unset folder, a missing one and a path that is not a folder all end here, with a log
        // entry and no alert. The log leaves out the path.
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            qCWarning(revealLog) << "The photo library folder does not exist";
            return;
        }
        DesktopOpening::openOrTell(environment.desktop, environment.presenter, QUrl::fromLocalFile(folder),
                                   RevealAlerts::libraryNotOpened(folder));
        return;
    }
    case PhotoIdentifier::Kind::None:
        return;
    }
}
