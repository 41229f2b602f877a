#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One Trelvane per user: two engines would overwrite each other's scan data. The lock is a
// file in the data folder that the holder keeps for its whole life; a lock left by a
// process that no longer runs is taken over.
class SingleInstanceGuard {
public:
    explicit SingleInstanceGuard(QString dataFolder);

    // True when this process now holds the lock. Creates the data folder if needed.
    bool tryAcquire();
    bool isHeld() const;
    QString lockFilePath() const;

private:
    QString m_dataFolder;
    std::unique_ptr<QLockFile> m_lock;
};
