#include "services/storage/PersistenceStore.h"

#include "platform/core/LargeAllocations.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "services/analysis/FaceDescriptorVersion.h"
#include "services/records/RecordJson.h"
#include "services/storage/AtomicFile.h"
#include "services/storage/FaceDescriptorRecord.h"
#include "services/storage/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>

namespace {

// The queue's thread, as debuggers and process listings show it (15 bytes at most).
const char* const ioQueueThreadName = "persistence-io";

QString standardFilePath()
{
    // GenericDataLocation is never empty on Linux (it falls back to ~/.local/share).
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base + QStringLiteral("/Trelvane/") + QString::fromLatin1(PersistenceStore::fileName);
}

QString backupFileName()
{
    return QStringLiteral("scan-data.pre-v%1.json").arg(LibraryScanData::currentSchemaVersion);
}

LibraryScanData emptyData()
{
    return LibraryScanData{};
}

// Reads the whole file with room to spare at the end, so the decoder can parse it in place.
std::optional<QByteArray> readPadded(QFile& file)
{
    const qint64 size = file.size();
    QByteArray bytes;
    bytes.reserve(qsizetype(size) + jsonReadPadding);
    bytes.resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(bytes.data() + done, size - done);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break; // shrank while reading: decode what is there
        done += got;
    }
    bytes.resize(qsizetype(done));
    // A file that grew while being read is read to its end (the buffer may then be copied).
    if (!file.atEnd()) {
        const QByteArray rest = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        bytes.append(rest);
    }
    return bytes;
}

// Empty on success, else why the write failed (logged).
QString writeLogged(const LibraryScanData& data, const QString& filePath)
{
    // Streamed straight into the temporary file: a large library is never held in memory
    // a second time as text.
    const QString failure = AtomicFile::write(filePath, [&data](const AtomicFile::Append& append) {
        return encodeJson(data, append);
    });
    if (!failure.isEmpty())
        qCCritical(Log::persistence()).noquote() << "Saving scan-data.json failed:" << failure;
    return failure;
}

} // namespace

PersistenceStore::PersistenceStore(Settings& settings) : PersistenceStore(settings, standardFilePath()) {}

PersistenceStore::PersistenceStore(Settings& settings, const QString& filePath)
    : m_settings(settings)
    , m_filePath(filePath)
    , m_ioQueue(ioQueueThreadName)
{
    // A folder that cannot be made shows later: reads find no file and writes are logged.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
}

PersistenceStore::~PersistenceStore() = default;

LibraryScanData PersistenceStore::load()
{
    // The lists of a large library's photos and faces then grow by remapping, not copying,
    // when a scan adds to them.
    LargeAllocations::keepInOwnMappings();
    const QFileInfo info(m_filePath);
    const QString folder = info.absolutePath();
    removeStaleTemporaryFiles(folder);
    if (!info.exists())
        return emptyData();

    QFile file;
    QString readError;
    std::optional<QByteArray> bytes;
    if (RegularFile::openForReading(file, m_filePath, &readError)) {
        bytes = readPadded(file);
        readError = file.errorString();
    }
    if (!bytes) {
        qCCritical(Log::persistence()).noquote() << "Could not read scan-data.json:" << readError;
        protectExistingFile(SaveRefusal::Cause::unreadable, readError);
        return emptyData();
    }
    file.close();

    JsonResult<LibraryScanData> decoded = decodeScanData(*bytes);
    bytes.reset(); // the text is no longer needed; keep the peak memory of a load low
    if (!decoded) {
        qCCritical(Log::persistence()).noquote() << "Could not decode scan-data.json:" << decoded.error;
        moveAside(folder, decoded.error);
        return emptyData();
    }
    // Written back in this program's format it would lose what the newer one added.
    if (decoded.value->schemaVersion > LibraryScanData::currentSchemaVersion) {
        protectExistingFile(SaveRefusal::Cause::newerFormat,
                            QStringLiteral("it is in format %1, newer than the format %2 this version of Trelvane writes")
                                .arg(decoded.value->schemaVersion)
                                .arg(LibraryScanData::currentSchemaVersion));
    }
    if (decoded.value->schemaVersion <= 1) {
        const QString backup = folder + QLatin1Char('/') + backupFileName();
        // QFile::copy never overwrites, so an earlier backup stays as it was.
        if (!QFileInfo::exists(backup) && !QFile::copy(m_filePath, backup))
            qCWarning(Log::persistence()) << "Could not copy the version 1 scan data aside";
    }
    if (!decoded.value->faceDescriptorVersion)
        decoded.value->faceDescriptorVersion =
            FaceDescriptorRecord::read(m_filePath).value_or(kUnrecordedFaceDescriptorVersion);
    return std::move(*decoded.value);
}

LibraryScanData PersistenceStore::loadOnQueue()
{
    return m_ioQueue.sync([this] { return load(); });
}

void PersistenceStore::save(const LibraryScanData& data)
{
    if (refuseIfProtecting())
        return;
    // Newer than anything still waiting, which need not be written any more.
    fence();
    LibraryScanData copy = data;
    copy.schemaVersion = LibraryScanData::currentSchemaVersion;
    m_ioQueue.sync([&] { writeWithDescriptorVersion(copy); });
}

bool PersistenceStore::saveInBackground(const LibraryScanData& data)
{
    if (refuseIfProtecting())
        return false;
    {
        std::lock_guard lock(m_stateLock);
        if (m_backgroundSaveInFlight)
            return false;
        m_backgroundSaveInFlight = true;
        // Through the same slot as queued saves, so no older data can land after newer.
        queueLocked(data);
    }
    return true;
}

void PersistenceStore::saveQueued(const LibraryScanData& data)
{
    if (refuseIfProtecting())
        return;
    {
        // A copy shares the records' storage with the caller's until either side changes
        // them, so it is cheap on the caller's thread; the encoding and the write happen on
        // the queue.
        std::lock_guard lock(m_stateLock);
        queueLocked(data);
    }
}

void PersistenceStore::queueLocked(const LibraryScanData& data)
{
    discardPendingLocked();
    m_pendingWrite = PendingWrite{data, m_epoch};
    m_pendingWrite->data.schemaVersion = LibraryScanData::currentSchemaVersion;
    m_ioQueue.async([this, epoch = m_epoch] { writePending(epoch); });
}

void PersistenceStore::writePending(qint64 epoch)
{
    std::optional<PendingWrite> pending;
    {
        std::lock_guard lock(m_stateLock);
        if (m_pendingWrite && m_pendingWrite->epoch == epoch)
            pending = std::exchange(m_pendingWrite, std::nullopt);
    }
    if (!pending)
        return;
    writeWithDescriptorVersion(pending->data);
    // Whatever background save was waiting is written now, or something newer in its place.
    std::lock_guard lock(m_stateLock);
    m_backgroundSaveInFlight = false;
}

void PersistenceStore::fence()
{
    std::lock_guard lock(m_stateLock);
    if (m_pendingWrite)
        m_backgroundSaveInFlight = false;
    discardPendingLocked();
    ++m_epoch;
}

void PersistenceStore::discardPendingLocked()
{
    if (!m_pendingWrite)
        return;
    // Often the last holder of a whole library's records once the caller has changed its
    // own: freeing them is left to the queue, not the caller's thread.
    auto discarded = std::make_shared<PendingWrite>(std::move(*m_pendingWrite));
    m_pendingWrite.reset();
    m_ioQueue.async([discarded] {});
}

void PersistenceStore::waitForWrites()
{
    m_ioQueue.sync([] {});
}

QFuture<void> PersistenceStore::writesDone()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    m_ioQueue.async([promise] { promise->finish(); });
    return future;
}

bool PersistenceStore::write(const LibraryScanData& data, const QString& filePath)
{
    return writeLogged(data, filePath).isEmpty();
}

bool PersistenceStore::writeDataFile(const LibraryScanData& data)
{
    const QString failure = writeLogged(data, m_filePath);
    std::lock_guard lock(m_refusalLock);
    if (failure.isEmpty()) {
        m_writeFailure.reset();
        return true;
    }
    m_writeFailure = WriteFailure{m_filePath, failure, m_writeFailure ? m_writeFailure->run : ++m_failureRuns};
    if (m_onWriteFailure)
        m_onWriteFailure(*m_writeFailure);
    return false;
}

std::optional<PersistenceStore::WriteFailure> PersistenceStore::writeFailure() const
{
    std::lock_guard lock(m_refusalLock);
    return m_writeFailure;
}

void PersistenceStore::setWriteFailureHandler(std::function<void(const WriteFailure&)> handler)
{
    std::lock_guard lock(m_refusalLock);
    m_onWriteFailure = std::move(handler);
}

void PersistenceStore::writeWithDescriptorVersion(const LibraryScanData& data)
{
    // A record newer than its data would hide faces that need analysing again, so it is
    // written only over data that landed.
    if (!writeDataFile(data))
        return;
    qint64 version = data.faceDescriptorVersion.value_or(kUnrecordedFaceDescriptorVersion);
    if (!data.photosToAnalyseAgain.isEmpty() || version != int(version))
        version = kUnrecordedFaceDescriptorVersion;
    const QString failure = FaceDescriptorRecord::write(m_filePath, int(version));
    if (!failure.isEmpty())
        qCCritical(Log::persistence()).noquote() << "Saving the face descriptor version failed:" << failure;
}

void PersistenceStore::removeFile(const QString& filePath)
{
    m_ioQueue.sync([&] { QFile::remove(filePath); });
}

void PersistenceStore::removeFileQueued()
{
    fence();
    m_ioQueue.async([this] {
        // Without a file the data is as empty as the caller wants it: nothing is unsaved.
        if (QFile::remove(m_filePath) || !QFileInfo::exists(m_filePath)) {
            std::lock_guard lock(m_refusalLock);
            m_writeFailure.reset();
        }
    });
}

std::optional<Date> PersistenceStore::lastScanDate() const
{
    return m_settings.dateValue(SettingsKeys::lastScanDate);
}

bool PersistenceStore::refuseIfProtecting() const
{
    if (!m_savesRefused)
        return false;
    qCCritical(Log::persistence()) << "Not saving scan-data.json: the existing file is kept as it is until the "
                                      "next start";
    return true;
}

void PersistenceStore::protectExistingFile(SaveRefusal::Cause cause, const QString& systemReason)
{
    {
        std::lock_guard lock(m_refusalLock);
        m_refusal = SaveRefusal{m_filePath, cause, systemReason};
    }
    m_savesRefused = true;
    qCCritical(Log::persistence()).noquote()
        << "Saves of scan-data.json are off until the next start, so that the existing file is not overwritten:"
        << systemReason;
}

void PersistenceStore::refuseSavesForFullDisk(const QString& systemReason)
{
    protectExistingFile(SaveRefusal::Cause::diskFull, systemReason);
}

std::optional<PersistenceStore::SaveRefusal> PersistenceStore::saveRefusal() const
{
    std::lock_guard lock(m_refusalLock);
    return m_refusal;
}

std::optional<PersistenceStore::MovedAside> PersistenceStore::movedAside() const
{
    std::lock_guard lock(m_refusalLock);
    return m_movedAside;
}

// Moves an undecodable file out of the way under a name nothing else holds, so the next save
// cannot replace it. Two failures in one second would pick the same name; the next free
// variant is used instead.
void PersistenceStore::moveAside(const QString& folder, const QString& reason)
{
    const QString stem = QStringLiteral("scan-data.unreadable-%1").arg(QDateTime::currentSecsSinceEpoch());
    QString failure = QStringLiteral("every name to move it to is taken");
    for (int variant = 1; variant <= 100; ++variant) {
        const QString name = variant == 1 ? stem + QStringLiteral(".json")
                                          : stem + QStringLiteral("-%1.json").arg(variant);
        const QString target = folder + QLatin1Char('/') + name;
        if (QFileInfo::exists(target))
            continue;
        // QFile::rename never replaces an existing file.
        QFile file(m_filePath);
        if (file.rename(target)) {
            qCDebug(Log::persistence()).noquote() << "Moved the undecodable scan data to" << target;
            std::lock_guard lock(m_refusalLock);
            m_movedAside = MovedAside{target, reason};
            return;
        }
        failure = file.errorString();
        if (QFileInfo::exists(m_filePath) && !QFileInfo::exists(target))
            break; // the move itself failed, not the name
    }
    protectExistingFile(SaveRefusal::Cause::undecodableAndNotMovable, failure);
}

// A save interrupted by the end of the process leaves its temporary file behind. Only old
// ones are removed: a save of this process, or of a tool, may be writing one right now.
void PersistenceStore::removeStaleTemporaryFiles(const QString& folder)
{
    const QString suffix = QString::fromLatin1(AtomicFile::temporarySuffix) + "*";
    const QStringList patterns{QString::fromLatin1(fileName) + suffix,
                               QFileInfo(FaceDescriptorRecord::pathBeside(m_filePath)).fileName() + suffix};
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QDir dir(folder);
    for (const QFileInfo& leftover : dir.entryInfoList(patterns, QDir::Files | QDir::Hidden)) {
        if (leftover.lastModified().toUTC() < staleBefore)
            QFile::remove(leftover.filePath());
    }
}
