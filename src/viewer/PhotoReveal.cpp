#include "viewer/PhotoReveal.h"

#include "platform/desktop/DesktopIntegration.h"
#include "services/records/PhotoIdentifier.h"
#include "ui/ScreenEnvironment.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(revealLog, "app.trelvane.Trelvane.Reveal")

// The desktop object outlives every screen, so holding it across the wait is safe.
QCoro::Task<> revealFile(DesktopIntegration& desktop, QString path)
{
    auto reveal = desktop.reveal(path);
    const DesktopResult result = co_await reveal;
    // The error may name the path, which is private.
    if (!result.ok) {
        qCWarning(revealLog) << "Could not show a file in the file manager";
        qCDebug(revealLog) << result.error;
    }
}

} // namespace

void revealInFinderOrPhotos(const QString& identifier, const ScreenEnvironment& environment)
{
    switch (PhotoIdentifier::kind(identifier)) {
    case PhotoIdentifier::Kind::File:
        revealFile(environment.desktop, PhotoIdentifier::rest(identifier));
        return;
    case PhotoIdentifier::Kind::Photos: {
        const QString folder = environment.photoLibraryFolder;
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            qCWarning(revealLog) << "The photo library folder does not exist";
            return;
        }
        const DesktopResult result = environment.desktop.openUrl(QUrl::fromLocalFile(folder));
        if (!result.ok) {
            qCWarning(revealLog) << "Could not open the photo library folder";
            qCDebug(revealLog) << result.error;
        }
        return;
    }
    case PhotoIdentifier::Kind::None:
        return;
    }
}
