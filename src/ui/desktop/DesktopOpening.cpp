/*
 * Opens a URL through the desktop and, when that fails, tells the user with an alert. openOrTell()
 * waits for the opener first; on failure it logs, then presents the caller's alert or one that
 * nothingOpened() words by the kind of URL.
 */
#include "ui/desktop/DesktopOpening.h"

#include "platform/desktop/DesktopIntegration.h"

#include <QDir>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(openingLog, "app.trelvane.Trelvane.Opening")

AlertRequest okAlert(const QString& title, const QString& message)
{
    AlertRequest alert;
    alert.title = title;
    alert.message = message;
    alert.buttons = {QStringLiteral("OK")};
    // Index of the only button, so dismissing the alert counts as pressing OK.
    alert.cancelButton = 0;
    return alert;
}

} // namespace

namespace DesktopOpening {

AlertRequest noFileManager(const QString& message)
{
    return okAlert(QStringLiteral("No File Manager Answered"), message);
}

AlertRequest nothingOpened(const QUrl& url)
{
    if (url.isLocalFile()) {
        return noFileManager(QStringLiteral("Trelvane couldn\u2019t open the folder \u201C%1\u201D: no file manager "
                                            "answered.")
                                 .arg(QDir::toNativeSeparators(url.toLocalFile())));
    }
    // A mailto URL keeps the recipient in its path, so the alert names the address without the
    // scheme or a query such as a subject.
    if (url.scheme() == QLatin1String("mailto")) {
        return okAlert(QStringLiteral("No Email App Answered"),
                       QStringLiteral("Trelvane couldn\u2019t start an email to \u201C%1\u201D: no email app answered.")
                           .arg(url.path()));
    }
    return okAlert(QStringLiteral("No Web Browser Answered"),
                   QStringLiteral("Trelvane couldn\u2019t open \u201C%1\u201D: no web browser answered.")
                       .arg(url.toDisplayString()));
}

// The URL and the alert are taken by value because they are used after the first suspension, when
// a caller's temporaries may be gone. The two references must stay valid until the task ends.
QCoro::Task<bool> openOrTell(DesktopIntegration& desktop, Presenter& presenter, QUrl url,
                             std::optional<AlertRequest> alert)
{
    auto opening = desktop.openUrl(url);
    const DesktopResult result = co_await opening;
    if (result.ok)
        co_return true;
    // The error may name a private path.
    qCWarning(openingLog) << "Nothing opened an address of scheme" << url.scheme();
    // The full error goes to the debug level only; the warning above names just the scheme.
    qCDebug(openingLog) << result.error;
    // The alert is awaited too, so the caller gets false only after the user has answered it.
    auto telling = presenter.present(alert ? std::move(*alert) : nothingOpened(url));
    co_await telling;
    co_return false;
}

} // namespace DesktopOpening
