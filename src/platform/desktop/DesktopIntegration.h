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

// Why a file did not go to the Trash, so the user can be told in plain words.
enum class TrashProblem {
    none,
    gone,          // nothing at the path, though its folder is there: deleted or moved by hand
    unreachable,   // its folder is not there either (a drive that is not plugged in)
    notAFile,      // a folder, a device, a pipe or a dangling link
    noTrash,       // its drive has no Trash that can be used, or only one on another device
    trashReadOnly, // the Trash cannot be written to
    diskFull,      // no room for the record that lets the file be restored
    notPermitted,  // the file may not be moved out of its folder
    tooManyNames,  // every name the Trash tries for the file is taken
    failed,        // anything else: the error says what
};

struct TrashResult : DesktopResult {
    // Where the file went, so a batch that fails half-way can move it back.
    QString pathInTrash;
    TrashProblem problem = TrashProblem::none;
};

// The desktop services the application asks of the session: the Trash, the file manager, the
// browser and notifications. Code below the UI talks to this interface; the application uses
// the freedesktop implementation and tests a recording fake.
class DesktopIntegration {
public:
    virtual ~DesktopIntegration() = default;

    // Moves one regular file to the user's Trash. A directory, a device, a FIFO or a missing
    // path is refused; nothing is ever deleted instead when the Trash cannot take it. Blocks on
    // the disk: callers run it on a worker, never on the GUI thread.
    virtual TrashResult moveToTrash(const QString& path) = 0;

    // Shows the file selected in the file manager, or at least opens its folder; answers once
    // one of them answered.
    virtual QCoro::Task<DesktopResult> reveal(QString path) = 0;

    // Hands the URL to the desktop's default handler (browser, file manager) and answers once
    // the handler took it or clearly failed to; the window never waits for it.
    virtual QCoro::Task<DesktopResult> openUrl(QUrl url) = 0;

    // Notifications are available when the session's notification service answers.
    virtual QCoro::Task<bool> requestNotificationPermission() = 0;

    // Title and body are shown as plain text.
    virtual QCoro::Task<DesktopResult> postNotification(QString title, QString body) = 0;
};
