#include "app/shell/SingleInstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

Q_LOGGING_CATEGORY(lcInstance, "trelvane.instance")

namespace {

// The system's words for why no file can be made in `folder` ("Permission denied",
// "Read-only file system"); QLockFile only says that it failed.
QString whyNoFileCanBeMade(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".trelvane-probe-XXXXXX")));
    if (probe.open())
        return QStringLiteral("its lock file could not be made");
    return probe.errorString();
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString dataFolder)
    : m_dataFolder(std::move(dataFolder))
{
}

QString SingleInstanceGuard::lockFilePath() const
{
    return QDir(m_dataFolder).filePath(QStringLiteral("Trelvane.lock"));
}

SingleInstanceGuard::Result SingleInstanceGuard::tryAcquire()
{
    if (isHeld())
        return {};
    if (const QFileInfo info(m_dataFolder); info.exists() && !info.isDir())
        return {Status::folderUnusable, QStringLiteral("it is a file, not a folder")};
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(m_dataFolder).toStdString()), error);
    if (error) {
        qCWarning(lcInstance) << "cannot create the data folder:" << error.message().c_str();
        return {Status::folderUnusable, QString::fromLocal8Bit(error.message())};
    }
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // Never stale by age: a running instance keeps its lock however long it runs; only a
    // lock whose process is gone counts as stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return {Status::heldElsewhere, {}};
        const QString reason = whyNoFileCanBeMade(m_dataFolder);
        qCWarning(lcInstance) << "cannot create the instance lock, error" << lock->error() << reason;
        return {Status::folderUnusable, reason};
    }
    m_lock = std::move(lock);
    return {};
}

bool SingleInstanceGuard::isHeld() const
{
    return m_lock && m_lock->isLocked();
}
