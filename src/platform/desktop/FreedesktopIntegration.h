#pragma once

#include "platform/desktop/DesktopIntegration.h"
#include "platform/desktop/DesktopOpener.h"
#include "platform/desktop/FreedesktopTrash.h"

#include <QDBusConnection>

#include <memory>

// The desktop services on a freedesktop session: the XDG Trash through FreedesktopTrash, the file
// manager and notifications over D-Bus, everything else through the desktop's opener program,
// whose answer is awaited. No shell is ever involved. Every D-Bus call is asynchronous and
// bounded by a timeout, so a hung service cannot freeze the window.
class FreedesktopIntegration : public DesktopIntegration {
public:
    // Tests pass a connection to a private bus, may pass a file system that fails on purpose,
    // and pass an opener script of their own; the application uses the session bus, the real
    // file system and xdg-open.
    explicit FreedesktopIntegration(QDBusConnection bus = QDBusConnection::sessionBus(),
                                    std::shared_ptr<FileSystemCalls> trashFileSystem = nullptr,
                                    DesktopOpener opener = DesktopOpener());
    ~FreedesktopIntegration() override;

    TrashResult moveToTrash(const QString& path) override;
    QCoro::Task<DesktopResult> reveal(QString path) override;
    QCoro::Task<DesktopResult> openUrl(QUrl url) override;
    QCoro::Task<bool> requestNotificationPermission() override;
    QCoro::Task<DesktopResult> postNotification(QString title, QString body) override;

    static constexpr int callTimeoutMs = 5000;

private:
    struct State;
    // Shared with running calls, which may finish after this object is gone.
    std::shared_ptr<State> m_state;
    FreedesktopTrash m_trash;
};
