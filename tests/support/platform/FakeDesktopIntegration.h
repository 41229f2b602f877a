#pragma once

#include "platform/desktop/DesktopIntegration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <utility>
#include <vector>

// Records every request and answers as configured. The Trash is a real folder under the
// test's temporary HOME, so a test can check that a declined or failed batch left every file
// where it was.
class FakeDesktopIntegration : public DesktopIntegration {
public:
    // Configuration.
    QSet<QString> failingTrashPaths;   // these are refused
    int trashSuccessesBeforeFailure = -1;   // after this many moves every further one fails; -1: never
    bool revealSucceeds = true;
    bool openUrlSucceeds = true;
    bool notificationsAvailable = true;
    std::function<void(const QString& path)> beforeTrash;   // runs first on every move

    // What was asked, in order.
    QStringList trashRequests;
    QStringList trashed;   // paths actually moved
    QStringList revealed;
    std::vector<QUrl> openedUrls;
    int permissionRequests = 0;
    std::vector<std::pair<QString, QString>> notifications;   // title, body

    QString trashFolder() const { return QDir::homePath() + QStringLiteral("/fake-trash"); }

    TrashResult moveToTrash(const QString& path) override
    {
        if (beforeTrash)
            beforeTrash(path);
        trashRequests << path;
        TrashResult result;
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink()) {
            // As the real Trash tells them apart: deleted by hand, or a drive not there.
            result.problem = info.dir().exists() ? TrashProblem::gone : TrashProblem::unreachable;
            result.error = QStringLiteral("fake Trash found nothing at ") + path;
            return result;
        }
        if (failingTrashPaths.contains(path) || !info.isFile()
            || (trashSuccessesBeforeFailure >= 0 && trashed.size() >= trashSuccessesBeforeFailure)) {
            result.problem = TrashProblem::failed;
            result.error = QStringLiteral("fake Trash refused ") + path;
            return result;
        }
        QDir().mkpath(trashFolder());
        const QString target = trashFolder() + '/' + QUuid::createUuid().toString(QUuid::WithoutBraces)
            + '-' + info.fileName();
        if (!QFile::rename(path, target)) {
            result.error = QStringLiteral("fake Trash could not move ") + path;
            return result;
        }
        trashed << path;
        result.ok = true;
        result.pathInTrash = target;
        return result;
    }

    QCoro::Task<DesktopResult> reveal(QString path) override
    {
        revealed << path;
        co_return revealSucceeds ? DesktopResult::success() : DesktopResult::failure("fake reveal failed");
    }

    QCoro::Task<DesktopResult> openUrl(QUrl url) override
    {
        openedUrls.push_back(url);
        co_return openUrlSucceeds ? DesktopResult::success() : DesktopResult::failure("fake open failed");
    }

    QCoro::Task<bool> requestNotificationPermission() override
    {
        ++permissionRequests;
        co_return notificationsAvailable;
    }

    QCoro::Task<DesktopResult> postNotification(QString title, QString body) override
    {
        if (!notificationsAvailable)
            co_return DesktopResult::failure("fake notifications unavailable");
        notifications.emplace_back(title, body);
        co_return DesktopResult::success();
    }
};
