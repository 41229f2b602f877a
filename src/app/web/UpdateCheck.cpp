/*
 * Runs an update check as a chain of coroutines: checkForUpdates starts checkAndReport, which
 * awaits runUpdateCheck and then emits checkFinished. A failure or the lack of an update is told
 * only when the user asked, while an offer is shown in either case. Code that uses this object
 * after a wait first tests a QPointer, as the object may be gone by then.
 */
#include "app/web/UpdateCheck.h"

#include "ui/desktop/DesktopOpening.h"

#include <QPointer>

UpdateCheck::UpdateCheck(Presenter& presenter, DesktopIntegration& desktop, ServiceAPI api, QObject* parent)
    : QObject(parent), m_presenter(presenter), m_desktop(desktop), m_api(std::move(api))
{
}

void UpdateCheck::checkForUpdates(bool userInitiated)
{
    const qint64 build = parseBuildNumber(m_api.configuration().buildNumber);
    // Not awaited: the task finishes on its own and reports through checkFinished.
    checkAndReport(build, userInitiated);
}

QCoro::Task<> UpdateCheck::checkAndReport(qint64 build, bool userInitiated)
{
    QPointer<UpdateCheck> self(this);
    co_await runUpdateCheck(build, userInitiated);
    if (self)
        emit self->checkFinished();
}

QCoro::Task<> UpdateCheck::runUpdateCheck(qint64 build, bool userInitiated)
{
    QPointer<UpdateCheck> self(this);
    // The copy lives in the coroutine's frame, so the request does not depend on this object
    // surviving the wait.
    const ServiceAPI api = m_api;
    const ServiceResult<std::optional<AvailableUpdate>> result = co_await api.availableUpdate(build);
    if (!self)
        co_return;
    if (!result.ok()) {
        if (userInitiated)
            co_await inform(QStringLiteral("Couldn't check for updates"), result.error().errorDescription());
    } else if (!result.value()) {
        if (userInitiated)
            co_await inform(QStringLiteral("You're up to date"),
                            QStringLiteral("This is the newest version of Trelvane."));
    } else {
        co_await showUpdateAvailable(*result.value());
    }
}

QCoro::Task<> UpdateCheck::inform(QString title, QString message)
{
    AlertRequest request;
    request.title = std::move(title);
    request.message = std::move(message);
    request.cancelButton = 0;
    co_await m_presenter.present(std::move(request));
}

// The offer is taken by value, so its address is still there after the alert has been answered.
QCoro::Task<> UpdateCheck::showUpdateAvailable(AvailableUpdate update)
{
    QPointer<UpdateCheck> self(this);
    const int answer = co_await m_presenter.present(updateAlert(update));
    // 0 is the index of "Download" in the list updateAlert builds; a new order there must be
    // matched here.
    if (!self || answer != 0)
        co_return;
    auto opening = DesktopOpening::openOrTell(m_desktop, m_presenter, update.url);
    co_await opening;
}

AlertRequest UpdateCheck::updateAlert(const AvailableUpdate& update)
{
    AlertRequest request;
    request.title = update.required ? QStringLiteral("An important update is available")
                                    : QStringLiteral("A new version is available");
    request.message = QStringLiteral("Trelvane ") + update.version +
                      QStringLiteral(" can be downloaded now. Your scan data is kept.");
    // The blank line is added only with notes, so an offer without them does not end in empty
    // lines.
    if (!update.notes.isEmpty())
        request.message += QStringLiteral("\n\n") + update.notes;
    request.buttons = {QStringLiteral("Download"), QStringLiteral("Later")};
    request.defaultButton = 0;
    request.cancelButton = 1;
    return request;
}
