#include "app/shell/SingleInstanceGuard.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInstance, "trelvane.instance")

SingleInstanceGuard::SingleInstanceGuard(QString dataFolder)
    : m_dataFolder(std::move(dataFolder))
{
}

QString SingleInstanceGuard::lockFilePath() const
{
    return QDir(m_dataFolder).filePath(QStringLiteral("Trelvane.lock"));
}

bool SingleInstanceGuard::tryAcquire()
{
    if (isHeld())
        return true;
    if (!QDir().mkpath(m_dataFolder)) {
        qCWarning(lcInstance) << "cannot create the data folder";
        return false;
    }
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // Never stale by age: a running instance keeps its lock however long it runs; only a
    // lock whose process is gone counts as stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError)
            qCWarning(lcInstance) << "cannot create the instance lock, error" << lock->error();
        return false;
    }
    m_lock = std::move(lock);
    return true;
}

bool SingleInstanceGuard::isHeld() const
{
    return m_lock && m_lock->isLocked();
}
