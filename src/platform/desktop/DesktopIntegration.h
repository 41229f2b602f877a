#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

// Success, or why not in words fit for a log line.
struct DesktopResult {
    bool ok = false;
    QString error;

    static DesktopResult success() { return {true, {}}; }
    static DesktopResult failure(QString message) { return {false, std::move(message)}; }
};

struct TrashResult : DesktopResult {
    // Where the file went, so a batch that fails half-way can move it back.
    QString pathInTrash;
};

// The desktop services the application asks of the session: the Trash, the file manager, the
// browser and notifications. Code below the UI talks to this interface; the application uses
// the freedesktop implementation and tests a recording fake.
class DesktopIntegration {
public:
    virtual ~DesktopIntegration() = default;

    // Moves one regular file to the user's Trash. A directory, a device, a FIFO or a missing
    // path is refused; nothing is ever deleted instead when the Trash cannot take it.
    virtual TrashResult moveToTrash(const QString& path) = 0;

    // Shows the file selected in the file manager, or at least opens its folder.
    virtual QCoro::Task<DesktopResult> reveal(QString path) = 0;

    // Hands the URL to the desktop's default handler (browser, file manager).
    virtual DesktopResult openUrl(const QUrl& url) = 0;

    // Notifications are available when the session's notification service answers.
    virtual QCoro::Task<bool> requestNotificationPermission() = 0;

    // Title and body are shown as plain text.
    virtual QCoro::Task<DesktopResult> postNotification(QString title, QString body) = 0;
};
