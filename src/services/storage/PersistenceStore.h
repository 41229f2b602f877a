#pragma once

#include "platform/async/SerialWorker.h"
#include "platform/core/Date.h"
#include "services/records/LibraryScanData.h"

#include <QFuture>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class Settings;

// Keeps the scan data in one JSON file, "scan-data.json" in the application's data folder,
// and the date of the last completed scan in the user defaults. It never fails towards its
// caller: a missing or damaged file loads as empty data, and a failed write is logged,
// remembered until a write goes through, and handed to the write-failure handler.
//
// All file work runs one job at a time, in submission order, on a worker thread of its own.
// A background save is dropped while another is still being written; a synchronous save
// waits for it and writes after it, so the newest data lands last. A queued save returns at
// once and is written in its turn; of saves waiting for their turn only the newest data is
// written, since each would be replaced at once by the next.
//
// A file that exists but cannot be read (anything but a regular file counts as unreadable),
// cannot be decoded and cannot be moved aside, or was written in a newer format than this
// program writes, is never replaced: every save is refused for the rest of the run and the
// reason logged.
//
// The data carries the version of the face descriptors that made its faces. Files written
// before it did have a record of it beside them (FaceDescriptorRecord), which a load still
// reads for them; every save still writes that record after the data, for older builds,
// with the version only once no photo of an older one is left.
class PersistenceStore {
public:
    static constexpr const char* fileName = "scan-data.json";

    // The standard file in the user's data folder (created here if missing).
    explicit PersistenceStore(Settings& settings);
    // A file of the caller's choosing, for tests and tools; its folder is created too.
    PersistenceStore(Settings& settings, const QString& filePath);
    ~PersistenceStore();
    PersistenceStore(const PersistenceStore&) = delete;
    PersistenceStore& operator=(const PersistenceStore&) = delete;

    QString fileURL() const { return m_filePath; }

    // Reads the file on the calling thread; callers run it on the queue (loadOnQueue).
    // A file of schema version 1 or lower is first copied to "scan-data.pre-v2.json" once;
    // one that cannot be decoded is moved to "scan-data.unreadable-<unix seconds>.json".
    LibraryScanData load();
    LibraryScanData loadOnQueue();

    // Where the last load moved an undecodable file, and why it could not be decoded.
    struct MovedAside {
        QString filePath;
        QString reason;
    };
    std::optional<MovedAside> movedAside() const;

    // Writes the data, as version 2, before returning.
    void save(const LibraryScanData& data);
    // Returns at once; the write happens later on the queue unless another background save
    // is still in flight, in which case this one is dropped (and false returned).
    bool saveInBackground(const LibraryScanData& data);
    // Returns at once; the data is written, as version 2, after everything submitted before
    // and before anything submitted after. Never dropped.
    void saveQueued(const LibraryScanData& data);
    // Returns once everything submitted so far has been done.
    void waitForWrites();
    // The same without waiting: finishes once everything submitted so far has been done.
    QFuture<void> writesDone();

    // Writes atomically and durably: a temporary file in the same folder, flushed to disk,
    // renamed over the target, then the folder flushed. Logs and returns false on failure;
    // the previous file is then untouched.
    static bool write(const LibraryScanData& data, const QString& filePath);

    // The last write of the data file that failed, while no write or removal after it went
    // through: the newest data given to the store may then not be on disk.
    struct WriteFailure {
        QString filePath;
        QString systemReason;
        // Rises with each failure that follows a write that went through (or none), and only
        // then: failures in a row share it.
        qint64 run = 0;
    };
    std::optional<WriteFailure> writeFailure() const;
    // Called on the queue's thread after each failed write; an empty handler removes it.
    // It must return quickly: the store's lock is held meanwhile, so that a handler being
    // removed is never called afterwards.
    void setWriteFailureHandler(std::function<void(const WriteFailure&)> handler);

    // Deletes a file on the queue, ignoring every error (resetting all scan data).
    void removeFile(const QString& filePath);
    void removeFileOnQueue() { removeFile(m_filePath); }
    // Deletes the scan-data file in its turn on the queue and returns at once; a queued save
    // still waiting is not written, the file would go right after.
    void removeFileQueued();

    // The moment the last scan completed; nothing when the key is absent or not a date.
    std::optional<Date> lastScanDate() const;

    // Why every save is refused for the rest of the run: the file kept and what the system
    // said of it. Nothing while saves go through.
    struct SaveRefusal {
        enum class Cause { unreadable, undecodableAndNotMovable, newerFormat, diskFull };
        QString filePath;
        Cause cause = Cause::unreadable;
        QString systemReason;
    };
    std::optional<SaveRefusal> saveRefusal() const;
    // Turns every save off for the run: the data folder's disk was found full at start, so no
    // lock guards the file against another Trelvane that finds room later.
    void refuseSavesForFullDisk(const QString& systemReason);

    // The queue all file work runs on, in submission order.
    SerialWorker& ioQueue() { return m_ioQueue; }

private:
    bool refuseIfProtecting() const;
    void protectExistingFile(SaveRefusal::Cause cause, const QString& systemReason);
    void moveAside(const QString& folder, const QString& reason);
    // Writes the data file and remembers how that went.
    bool writeDataFile(const LibraryScanData& data);
    void removeStaleTemporaryFiles(const QString& folder);
    // The data, then the record of its descriptor version beside it, on the queue.
    void writeWithDescriptorVersion(const LibraryScanData& data);
    // Puts the data in the waiting slot and queues a job to write it; the store's lock is held.
    void queueLocked(const LibraryScanData& data);
    // On the queue: writes the newest waiting data, if no job before did and nothing that
    // must come first (a removal, a synchronous save) stands between.
    void writePending(qint64 epoch);
    // A removal or a synchronous save: data waiting now is not written, and jobs queued
    // before it leave data queued after it alone.
    void fence();
    void discardPendingLocked();

    struct PendingWrite {
        LibraryScanData data;
        qint64 epoch = 0;
    };

    Settings& m_settings;
    QString m_filePath;
    std::mutex m_stateLock;                 // guards the two below
    bool m_backgroundSaveInFlight = false;
    std::optional<PendingWrite> m_pendingWrite;
    qint64 m_epoch = 0;
    std::atomic<bool> m_savesRefused = false;
    mutable std::mutex m_refusalLock;       // guards the four below, set on the queue, read anywhere
    std::optional<SaveRefusal> m_refusal;
    std::optional<MovedAside> m_movedAside;
    std::optional<WriteFailure> m_writeFailure;
    qint64 m_failureRuns = 0;
    std::function<void(const WriteFailure&)> m_onWriteFailure;
    SerialWorker m_ioQueue; // last: drained (pending writes finish) before the rest goes
};
