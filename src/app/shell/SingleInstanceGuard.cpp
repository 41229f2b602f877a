#include "app/shell/SingleInstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "trelvane.instance")

namespace {

// Why no lock file can be made in `folder`, in the system's words ("Permission denied",
// "No space left on device"); QLockFile only says that it failed. The probe writes a byte as
// the lock writes its contents: on a full disk a file can still be made, but not written.
SingleInstanceGuard::Result whyNoLockCanBeMade(const QString& folder)
{
    QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".trelvane-probe-XXXXXX")));
    int error = 0;
    if (const int fd = ::mkstemp(path.data()); fd < 0) {
        error = errno;
    } else {
        if (::write(fd, "\n", 1) != 1)
            error = errno;
        ::close(fd);
        ::unlink(path.constData());
    }
    if (error == 0)
        return {SingleInstanceGuard::Status::folderUnusable, QStringLiteral("its lock file could not be made")};
    return {error == ENOSPC ? SingleInstanceGuard::Status::diskFull : SingleInstanceGuard::Status::folderUnusable,
            QString::fromLocal8Bit(std::strerror(error))};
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
        return {error == std::errc::no_space_on_device ? Status::diskFull : Status::folderUnusable,
                QString::fromLocal8Bit(error.message())};
    }
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // Never stale by age: a running instance keeps its lock however long it runs; only a
    // lock whose process is gone counts as stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return {Status::heldElsewhere, {}};
        const Result why = whyNoLockCanBeMade(m_dataFolder);
        qCWarning(lcInstance) << "cannot create the instance lock, error" << lock->error() << why.reason;
        return why;
    }
    m_lock = std::move(lock);
    return {};
}

bool SingleInstanceGuard::isHeld() const
{
    return m_lock && m_lock->isLocked();
}
