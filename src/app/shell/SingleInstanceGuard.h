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

    enum class Status {
        acquired,       // this process now holds the lock
        heldElsewhere,  // another running Trelvane holds it
        folderUnusable, // the data folder cannot hold a lock at all (a file, read-only, …)
        diskFull,       // the data folder's disk has no room for the lock file
    };
    struct Result {
        Status status = Status::acquired;
        // For folderUnusable and diskFull: why, as the system says it ("Permission denied").
        QString reason;
    };

    // Takes the lock, creating the data folder if needed.
    Result tryAcquire();
    bool isHeld() const;
    QString dataFolder() const { return m_dataFolder; }
    QString lockFilePath() const;

private:
    QString m_dataFolder;
    std::unique_ptr<QLockFile> m_lock;
};
