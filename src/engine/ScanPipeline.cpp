#include "engine/FullLibraryScanViewModel.h"

#include "engine/Clock.h"
#include "engine/EngineWorkers.h"
#include "engine/MissingLibraryPhotos.h"
#include "engine/MissingPhotos.h"
#include "engine/PersonNumbering.h"
#include "engine/PhotoFingerprint.h"
#include "engine/ScanAnalyzer.h"
#include "engine/UnreachableSources.h"
#include "platform/async/BoundedRunner.h"
#include "platform/decoders/ImageDecoder.h"
#include "platform/desktop/DesktopIntegration.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "platform/settings/StoredSettings.h"
#include "services/analysis/FaceDetectionService.h"
#include "services/analysis/FaceEmbeddingService.h"
#include "services/folders/FolderScanService.h"
#include "services/photos/PhotoLibraryService.h"
#include "services/records/PhotoIdentifier.h"
#include "services/storage/PersistenceStore.h"
#include "platform/async/WorkerPools.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

Q_LOGGING_CATEGORY(lcScan, "trelvane.scan")

namespace {

constexpr double checkpointSeconds = 15;

// The scan's folder walks and analyses. Not Qt's global pool: Qt paints large images with
// that pool's threads, and a window that waits for a thread busy analysing a photo stalls.
QThreadPool& scanPool()
{
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("scan"), 4);
    return *pool;
}

// Width times height, or nothing when either is missing or the product does not fit.
std::optional<qint64> pixelCountOf(std::optional<qint64> width, std::optional<qint64> height)
{
    qint64 product = 0;
    if (!width || !height || __builtin_mul_overflow(*width, *height, &product))
        return std::nullopt;
    return product;
}

// The analysis, or nothing when it threw: a child never fails, and a photo whose analysis
// broke is recorded like one whose image could not be read.
std::optional<ImageAnalysis> analyzeSafely(const ScanAnalyzer& analyzer, const QImage& image, const QString& identifier,
                                           const CancellationToken& stop)
{
    try {
        return analyzer.analyze(image, stop);
    } catch (const std::exception& e) {
        qCWarning(lcScan) << "analysis failed:" << e.what();
    } catch (...) {
        qCWarning(lcScan) << "analysis failed";
    }
    qCDebug(lcScan) << "for" << identifier;
    return std::nullopt;
}

} // namespace

struct FullLibraryScanViewModel::ScanItem {
    QString identifier;
    QString sourceLabel;
    QString filePath;                 // the file of a folder item
    std::optional<PhotoAsset> asset;  // the asset of a library item
};

struct FullLibraryScanViewModel::FolderWalk {
    QList<ScanItem> items;    // the image files not scanned yet
    int unreadableNames = 0;  // files no identifier could name
    QSet<QString> foldersWithImages;
    QSet<QString> mountPoints;
};

struct FullLibraryScanViewModel::PreparedItem {
    ScanItem item;
    std::optional<Date> captureDate;
    std::optional<qint64> pixelWidth;
    std::optional<qint64> pixelHeight;
    std::optional<qint64> fileSize;
    std::optional<ImageAnalysis> analysis; // absent exactly when no image was obtained
    // The identifier names no file (it went before its turn): nothing may be recorded of it.
    bool fileMissing = false;
};

namespace {

// The body of one child: never fails, every failure is a result without analysis. Runs on
// a worker thread and touches nothing of the engine. Once `stop` is cancelled (the engine is
// gone) it gives up at its next step; its result is then never applied.
template <typename PreparedItem, typename ScanItem>
PreparedItem prepareFileItem(const ScanItem& item, const ScanAnalyzer& analyzer, const CancellationToken& stop)
{
    PreparedItem prepared{item, {}, {}, {}, {}, {}};
    if (stop.isCancelled())
        return prepared;
    const QFileInfo file(item.filePath);
    if (!file.exists()) {
        prepared.fileMissing = true;
        return prepared;
    }
    prepared.captureDate = Date::fromDateTime(file.lastModified());
    const std::optional<QImage> thumbnail = ImageDecoder::decodeScaled(
        item.filePath, QSize(analysisMaxDimension, analysisMaxDimension), {}, [&stop] { return stop.isCancelled(); });
    if (!thumbnail)
        return prepared;
    prepared.fileSize = file.size();
    if (const std::optional<QSize> size = ImageDecoder::storedPixelSize(item.filePath)) {
        prepared.pixelWidth = size->width();
        prepared.pixelHeight = size->height();
    }
    prepared.analysis = analyzeSafely(analyzer, *thumbnail, item.identifier, stop);
    return prepared;
}

// The library is read here, on the worker: the stand-in library is files, so nothing waits
// for the GUI thread, which may never answer again once the window has closed. The stored
// pixel size of the file behind the asset stands for the asset's own dimensions.
template <typename PreparedItem, typename ScanItem>
PreparedItem prepareLibraryItem(const ScanItem& item, const ScanAnalyzer& analyzer, const PhotoLibraryService* library,
                                const CancellationToken& stop)
{
    PreparedItem prepared{item, item.asset->creationDate, {}, {}, item.asset->fileSize, {}};
    if (!library)
        return prepared;
    const std::optional<QImage> image =
        library->readImage(*item.asset, QSizeF(analysisMaxDimension, analysisMaxDimension), stop);
    if (!image)
        return prepared;
    const std::optional<QString> filePath = library->filePath(item.asset->localIdentifier);
    if (const std::optional<QSize> size = filePath ? ImageDecoder::storedPixelSize(*filePath) : std::nullopt) {
        prepared.pixelWidth = size->width();
        prepared.pixelHeight = size->height();
    }
    prepared.analysis = analyzeSafely(analyzer, *image, item.identifier, stop);
    return prepared;
}

} // namespace

void FullLibraryScanViewModel::setScanEnvironment(ScanEnvironment environment)
{
    m_scanEnvironment = std::move(environment);
}

int FullLibraryScanViewModel::scanChildLimit(int processorCount)
{
    if (processorCount < 4)
        return 2;
    if (processorCount < 8)
        return processorCount / 2;
    return 4;
}

bool FullLibraryScanViewModel::autoScanIfNeeded()
{
    if (!StoredSettings::autoScanOnLaunch(*m_settings))
        return false;
    if (m_isScanning)
        return false;
    const bool anyFolderEnabled = std::any_of(m_folderSources.cbegin(), m_folderSources.cend(),
                                              [](const FolderSource& source) { return source.isEnabled; });
    if (!m_photosLibraryEnabled && !anyFolderEnabled)
        return false;
    QMetaObject::invokeMethod(this, [this] { startScan(); }, Qt::QueuedConnection);
    return true;
}

QCoro::Task<> FullLibraryScanViewModel::startScan()
{
    if (m_isScanning)
        co_return;
    m_isScanning = true;
    emit isScanningChanged();
    m_scanStartDate = now();
    emit scanStartDateChanged();
    m_scannedCount = 0;
    emit scannedCountChanged();
    m_totalToScan = 0;
    emit totalToScanChanged();
    m_appliedSinceCheckpoint = 0;
    m_checkpointQueued = false;
    m_unfinishedScanRecorded = false;
    ++m_scansStarted;

    QPointer<FullLibraryScanViewModel> self(this);
    bool failed = false;
    QString failure;
    try {
        co_await runScan();
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
        failure = QStringLiteral("unknown error");
    }
    if (!failed || !self)
        co_return;
    // A scan always ends: whatever went wrong, the engine leaves the scanning state and says
    // why. What was applied so far stays in memory and is saved by the next save.
    qCWarning(lcScan) << "scan failed:" << failure;
    // An analysis of every photo that broke off leaves the stored people as they were, and
    // missing files stay until a scan runs to its end.
    m_faceReanalysis.reset();
    m_missingPhotos.reset();
    // The scan is over: the next start shows what was shown before it.
    m_appliedSinceCheckpoint = 0;
    m_settings->remove(SettingsKeys::unfinishedScanSourceLabels);
    m_suppressPeopleRefresh = false;
    refreshPeople();
    if (m_scanStartDate) {
        m_scanStartDate.reset();
        emit scanStartDateChanged();
    }
    m_isScanning = false;
    emit isScanningChanged();
    failScan(QStringLiteral("Scan failed: ") + failure);
}

QCoro::Task<> FullLibraryScanViewModel::runScan()
{
    QPointer<FullLibraryScanViewModel> self(this);
    // Let the caller and the screens run before the work starts.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;

    startFaceDescriptorUpgrade();
    // Photos scanned before are listed again only while their faces are of an older version.
    QSet<QString> analysed = m_scanData.scannedAssetIDs;
    if (!m_scanData.photosToAnalyseAgain.isEmpty())
        analysed.subtract(m_scanData.photosToAnalyseAgain);

    // Files left out of the listings because no identifier could name them.
    int unreadableNames = 0;

    // New library items.
    QList<ScanItem> libraryItems;
    MissingLibraryPhotos missingLibraryPhotos;
    bool photosAccessMissing = true;
    if (m_photosLibraryEnabled) {
        setStatusText(QStringLiteral("Reading the Photos Library..."));
        // The photo library is a folder of the user's own: there is no permission to ask
        // for, so access always counts as granted (and never as limited).
        if (!m_photoLibraryService)
            m_photoLibraryService = std::make_shared<PhotoLibraryService>();
        m_photosPermissionGranted = true;
        emit photosPermissionGrantedChanged();
        photosAccessMissing = false;
        setStatusText(QStringLiteral("Fetching photo list..."));
        // Listing reads every new file's capture date, and the library may hold many photos
        // already scanned: a worker lists them, keeps the new ones and those stored without
        // their size, and finds the stored ones it no longer holds, from a copy of the facts.
        struct LibraryListing {
            QList<ScanItem> items;
            QList<PhotoAsset> unsized;
            int unreadableNames = 0;
            MissingLibraryPhotos missing;
        };
        QFuture<LibraryListing> listing = QtConcurrent::run(
            &EngineWorkers::pool(), [library = m_photoLibraryService, scanned = analysed,
                                     stored = m_scanData.scannedAssetIDs, assetInfo = m_scanData.assetInfo] {
                LibraryListing found;
                QSet<QString> listed;
                const QString label = PhotoIdentifier::photosLibrarySourceLabel.toString();
                for (const PhotoAsset& asset : library->fetchAllImageAssets()) {
                    listed.insert(asset.localIdentifier);
                    QString identifier = PhotoIdentifier::forLibraryItem(asset.localIdentifier);
                    const auto info = assetInfo.constFind(identifier);
                    if (asset.fileSize && info != assetInfo.cend() && !info->fileSizeBytes && info->perceptualHash)
                        found.unsized.append(asset);
                    if (!scanned.contains(identifier))
                        found.items.append(ScanItem{std::move(identifier), label, {}, asset});
                }
                found.unreadableNames = library->unreadableNamesInLastListing();
                found.missing = MissingLibraryPhotos::find(*library, listed, stored);
                return found;
            });
        LibraryListing listed = co_await listing;
        if (!self)
            co_return;
        libraryItems = std::move(listed.items);
        recordMissingLibrarySizes(listed.unsized);
        unreadableNames += listed.unreadableNames;
        missingLibraryPhotos = std::move(listed.missing);
    }

    // New folder files, one folder after the other.
    restoreFolderAccess();
    QList<std::pair<FolderSource, QList<ScanItem>>> folderBatches;
    WalkedFolders walked;
    for (const FolderSource& source : FolderSourceList(m_folderSources)) {
        if (!source.isEnabled)
            continue;
        const auto access = m_activeFolderAccess.constFind(source.id);
        if (access == m_activeFolderAccess.cend())
            continue;
        setStatusText(QStringLiteral("Finding image files in ") + source.name + QStringLiteral("..."));
        auto finding = newFolderItemsOffMain(source.name, *access, analysed);
        FolderWalk found = co_await finding;
        if (!self)
            co_return;
        // A photo the user renamed while the walk ran is stored under the name the walk found:
        // analysed as new, it would carry its faces twice.
        found.items.removeIf([this](const ScanItem& item) {
            return m_scanData.scannedAssetIDs.contains(item.identifier)
                && !m_scanData.photosToAnalyseAgain.contains(item.identifier);
        });
        unreadableNames += found.unreadableNames;
        if (!found.foldersWithImages.isEmpty())
            walked.withImages.insert(source.id);
        walked.foldersWithImages.unite(found.foldersWithImages);
        walked.mountPoints.unite(found.mountPoints);
        folderBatches.append({source, std::move(found.items)});
    }
    // The files are checked on a worker, so a large library leaves the window answering.
    co_await findMissingPhotos(std::move(walked), std::move(missingLibraryPhotos));
    if (!self)
        co_return;

    qsizetype total = libraryItems.size();
    for (const auto& batch : std::as_const(folderBatches))
        total += batch.second.size();
    m_totalToScan = int(total);
    emit totalToScanChanged();

    if (total == 0) {
        // A folder that went while the scan ran is found now: the reconnect banner shows it.
        restoreFolderAccess();
        endStatus(photosAccessMissing && m_photosLibraryEnabled
                      ? QStringLiteral("The Photos Library can't be read, and nothing new found elsewhere.")
                      : QStringLiteral("Nothing new to scan."));
        m_isScanning = false;
        emit isScanningChanged();
        m_scanStartDate.reset();
        emit scanStartDateChanged();
        pruneMissingPhotos();
        // The labels now, the people under them counted on a worker.
        applyEnabledSourceLabels();
        scheduleSimilarPhotosWarmUp();
        logScanFinished(0, unreadableNames);
        co_await refreshPeopleOffMain(true);
        co_return;
    }

    auto loading = ensureEmbeddingService();
    const std::optional<QString> failure = co_await loading;
    if (!self)
        co_return;
    if (failure) {
        m_missingPhotos.reset();
        m_isScanning = false;
        emit isScanningChanged();
        m_scanStartDate.reset();
        emit scanStartDateChanged();
        failScan(*failure);
        co_return;
    }

    m_nextPersonNumber = firstAutomaticPersonNumber(m_scanData.persons);
    m_suppressPeopleRefresh = true;
    m_lastCheckpointDate = now();

    // Photos analysed again go first, so that new photos are matched against people whose
    // embeddings are of this version.
    const auto takeAgain = [this](QList<ScanItem>& items) {
        QList<ScanItem> again;
        items.removeIf([&](const ScanItem& item) {
            if (!m_scanData.photosToAnalyseAgain.contains(item.identifier))
                return false;
            again.append(item);
            return true;
        });
        return again;
    };
    QList<std::pair<std::optional<QString>, QList<ScanItem>>> batches;
    batches.append({std::nullopt, takeAgain(libraryItems)});
    for (auto& [source, items] : folderBatches)
        batches.append({source.name, takeAgain(items)});
    const qsizetype againCount = batches.size();
    batches.append({std::nullopt, std::move(libraryItems)});
    for (auto& [source, items] : folderBatches)
        batches.append({source.name, std::move(items)});
    for (qsizetype i = 0; i < batches.size(); ++i) {
        auto& [folderName, items] = batches[i];
        if (items.isEmpty())
            continue;
        setStatusText(scanningStatusText(items.size(), folderName, i < againCount));
        co_await processItems(std::move(items));
        if (!self)
            co_return;
    }
    m_faceReanalysis.reset();

    // End of scan. The people are counted once, on a worker, when the data and the labels
    // are final; until then the changes below leave them alone.
    m_lastScanDuration = m_scanStartDate ? std::optional<double>(now().secondsSinceReferenceDate
                                                                 - m_scanStartDate->secondsSinceReferenceDate)
                                         : std::nullopt;
    emit lastScanDurationChanged();
    m_scanStartDate.reset();
    emit scanStartDateChanged();
    // What the walks did not find again is gone, where a folder shows it.
    pruneMissingPhotos();
    saveScanData();
    m_appliedSinceCheckpoint = 0;
    m_lastScanDate = now();
    m_settings->setDate(SettingsKeys::lastScanDate, *m_lastScanDate);
    emit lastScanDateChanged();
    applyEnabledSourceLabels();
    co_await refreshPeopleOffMain(true);
    if (!self)
        co_return;
    m_suppressPeopleRefresh = false;
    restoreFolderAccess();
    endStatus(QStringLiteral("Scan complete. %1 people found across %2 photos.")
                  .arg(m_people.size())
                  .arg(visiblePhotoCount()));
    m_isScanning = false;
    emit isScanningChanged();
    scheduleSimilarPhotosWarmUp();
    logScanFinished(total, unreadableNames);
    if (StoredSettings::notifyOnScanComplete(*m_settings))
        postScanCompleteNotification();
}

void FullLibraryScanViewModel::logScanFinished(qsizetype scanned, int unreadableNames)
{
    qCInfo(lcScan).noquote()
        << QStringLiteral("Scan finished: %1 new item(s) scanned, %2 file name(s) skipped as not valid UTF-8")
               .arg(scanned)
               .arg(unreadableNames);
}

QCoro::Task<std::optional<QString>> FullLibraryScanViewModel::ensureEmbeddingService()
{
    if (m_scanAnalyzer)
        co_return std::nullopt;
    // Reading the networks takes a good part of a second: a worker loads them.
    struct Loaded {
        std::shared_ptr<ScanAnalyzer> analyzer;
        std::shared_ptr<FaceEmbeddingService> embedding;
        std::shared_ptr<FaceDetectionService> detection;
        QString error;
        std::exception_ptr unexpected; // thrown on here, as it would have been without the worker
    };
    QFuture<Loaded> loading = QtConcurrent::run(
        &EngineWorkers::pool(),
        [load = m_scanEnvironment.loadAnalyzer, embedding = m_embeddingService, detection = m_faceService] {
            Loaded loaded{nullptr, embedding, detection, {}, nullptr};
            try {
                if (load) {
                    loaded.analyzer = load();
                } else {
                    if (!loaded.embedding)
                        loaded.embedding = std::make_shared<FaceEmbeddingService>();
                    if (!loaded.detection)
                        loaded.detection = std::make_shared<FaceDetectionService>();
                    loaded.analyzer = std::make_shared<ModelScanAnalyzer>(loaded.detection, loaded.embedding);
                }
                if (!loaded.analyzer)
                    throw std::runtime_error("no analysis available");
            } catch (const std::exception& e) {
                loaded.analyzer.reset();
                loaded.error = QString::fromUtf8(e.what());
            } catch (...) {
                loaded.analyzer.reset();
                loaded.unexpected = std::current_exception();
            }
            return loaded;
        });
    QPointer<FullLibraryScanViewModel> self(this);
    Loaded loaded = co_await loading;
    if (!self)
        co_return std::nullopt; // the caller sees its engine gone and stops
    if (loaded.unexpected)
        std::rethrow_exception(loaded.unexpected);
    m_embeddingService = loaded.embedding;
    m_faceService = loaded.detection;
    m_scanAnalyzer = loaded.analyzer;
    if (!m_scanAnalyzer)
        co_return QStringLiteral("Could not load the face embedding model. Make sure "
                                 "FaceEmbedding.onnx is added to the project. (")
            + loaded.error + QStringLiteral(")");
    co_return std::nullopt;
}

QCoro::Task<FullLibraryScanViewModel::FolderWalk>
FullLibraryScanViewModel::newFolderItemsOffMain(QString label, QString folder, QSet<QString> scanned)
{
    std::shared_ptr<FolderScanService> walker = m_folderScanService;
    if (!walker)
        walker = std::make_shared<FolderScanService>();
    // The future is held in a variable: GCC 12 destroys awaited temporaries too early.
    QFuture<FolderWalk> walk = QtConcurrent::run(&scanPool(), [walker, label, folder, scanned, stop = m_workStop] {
        const ImageFileListing listing = walker->listImageFiles(folder, stop);
        FolderWalk found{{}, listing.unreadableNames, listing.foldersWithImages, listing.mountPoints};
        for (const QString& path : listing.files) {
            QString identifier = PhotoIdentifier::forFile(path);
            if (!scanned.contains(identifier))
                found.items.append(ScanItem{std::move(identifier), label, path, std::nullopt});
        }
        return found;
    });
    FolderWalk found = co_await walk;
    co_return found;
}

QCoro::Task<> FullLibraryScanViewModel::processItems(QList<ScanItem> items)
{
    if (items.isEmpty() || !m_scanAnalyzer)
        co_return;
    const int processors = m_scanEnvironment.processorCount > 0 ? m_scanEnvironment.processorCount
                                                                : QThread::idealThreadCount();
    const int lanes = int(std::min<qsizetype>(scanChildLimit(processors), items.size()));
    std::shared_ptr<const ScanAnalyzer> analyzer = m_scanAnalyzer;
    QPointer<FullLibraryScanViewModel> self(this);
    // Every lane's networks before the first photo, loaded side by side: a lane that loaded
    // its own at its first photo, seconds into the scan on a busy machine, kept a quit (or
    // any stop) waiting until the load had ended.
    QList<QFuture<void>> preparing;
    for (int lane = 0; lane < lanes; ++lane)
        preparing.append(QtConcurrent::run(&scanPool(), [analyzer, lanes, stop = m_workStop] {
            if (stop.isCancelled())
                return;
            try {
                analyzer->prepareLane(lanes);
            } catch (const std::exception& e) {
                // The lane loads it at its first photo then, and reports it there.
                qCWarning(lcScan) << "could not load a lane's networks ahead:" << e.what();
            }
        }));
    for (QFuture<void>& lane : preparing) {
        co_await lane;
        if (!self)
            co_return;
    }

    BoundedRunner<PreparedItem> runner(&scanPool(), lanes);
    for (const ScanItem& item : std::as_const(items))
        runner.add([item, analyzer, library = std::shared_ptr<const PhotoLibraryService>(m_photoLibraryService),
                    stop = m_workStop] {
            return item.asset ? prepareLibraryItem<PreparedItem>(item, *analyzer, library.get(), stop)
                              : prepareFileItem<PreparedItem>(item, *analyzer, stop);
        });

    while (auto outcome = co_await runner.next()) {
        if (!self)
            co_return;
        if (outcome->ok()) {
            applyPreparedItem(*outcome->value);
        } else {
            // Nothing in a child is meant to throw; if something did, the photo counts like
            // one whose image could not be obtained.
            qCWarning(lcScan) << "analysis failed:" << outcome->error;
            applyPreparedItem(PreparedItem{items[qsizetype(outcome->index)], {}, {}, {}, {}, {}});
        }
        ++m_scannedCount;
        ++m_appliedSinceCheckpoint;
        emit scannedCountChanged();
        const Date current = now();
        if (current.secondsSinceReferenceDate - m_lastCheckpointDate.secondsSinceReferenceDate >= checkpointSeconds) {
            m_lastCheckpointDate = current;
            // The people as of this checkpoint, counted on a worker while the scan goes on.
            refreshPeopleOffMain(false);
            if (m_persistenceStore->saveInBackground(m_scanData)) {
                m_appliedSinceCheckpoint = 0;
                rememberUnfinishedScanOnceSaved();
            }
            reportSaveRefusal();
        }
    }
}

void FullLibraryScanViewModel::applyPreparedItem(const PreparedItem& prepared)
{
    const QString& identifier = prepared.item.identifier;
    if (prepared.fileMissing) {
        // Recorded, it would stand in the data as a photo without a picture for ever, since a
        // scanned photo is never looked at again. The next scan lists it if it is back, also
        // one still to analyse again.
        return;
    }
    const bool again = m_scanData.photosToAnalyseAgain.contains(identifier);
    if (again && (!m_scanData.scannedAssetIDs.contains(identifier) || !prepared.analysis)) {
        // A photo removed while the scan ran stays removed, and one that cannot be read now
        // keeps what was stored of it.
        if (const int stored = m_sourceTallies.facesOn(identifier); stored > 0 && !prepared.analysis) {
            qCWarning(lcScan) << "a photo to analyse again could not be read; its" << stored
                              << "stored faces keep their people as they were";
            qCDebug(lcScan) << "photo" << identifier;
        }
        m_scanData.photosToAnalyseAgain.remove(identifier);
        scanDataDidChange(1, PeopleChange::only({}));
        return;
    }
    // A photo moved within its source keeps its record, faces and people; faces of an older
    // version are then replaced by those found now, as on any photo analysed again.
    if (!again && prepared.analysis && prepared.analysis->duplicateHash
        && takeOverMissingPhoto(identifier, prepared.item.sourceLabel, *prepared.analysis->duplicateHash,
                                prepared.fileSize)) {
        if (m_scanData.photosToAnalyseAgain.contains(identifier))
            applyFacesFoundAgain({prepared.analysis->faces.cbegin(), prepared.analysis->faces.cend()}, identifier);
        return;
    }
    ScannedAssetInfo info;
    info.sourceLabel = prepared.item.sourceLabel;
    info.captureDate = prepared.captureDate;
    if (prepared.analysis) {
        info.duplicateHash = prepared.analysis->duplicateHash;
        info.perceptualHash = prepared.analysis->perceptualHash;
        info.pixelCount = pixelCountOf(prepared.pixelWidth, prepared.pixelHeight);
        info.pixelWidth = prepared.pixelWidth;
        info.pixelHeight = prepared.pixelHeight;
        info.fileSizeBytes = prepared.fileSize;
    }
    // These two changes leave the people alone, so a match index that was current stays so.
    bool matchIndexCurrent = m_peopleMatchIndex && m_peopleMatchRevision == m_scanRevision;
    const bool scanned = m_scanData.scannedAssetIDs.contains(identifier);
    {
        const auto before = m_scanData.assetInfo.constFind(identifier);
        const std::optional<QString> beforeLabel =
            before != m_scanData.assetInfo.cend() ? std::optional(before->sourceLabel) : std::nullopt;
        m_sourceTallies.factsChanged(identifier, beforeLabel ? &*beforeLabel : nullptr, &info.sourceLabel, scanned);
    }
    m_scanData.assetInfo.insert(identifier, info);
    scanDataDidChange();
    if (matchIndexCurrent)
        m_peopleMatchRevision = m_scanRevision;

    if (prepared.analysis) {
        const QList<DetectedFace> faces(prepared.analysis->faces.cbegin(), prepared.analysis->faces.cend());
        if (again)
            applyFacesFoundAgain(faces, identifier);
        else
            assignFaces(faces, identifier);
    }

    matchIndexCurrent = m_peopleMatchIndex && m_peopleMatchRevision == m_scanRevision;
    if (!m_scanData.scannedAssetIDs.contains(identifier)) {
        const auto facts = m_scanData.assetInfo.constFind(identifier);
        m_sourceTallies.scannedChanged(facts != m_scanData.assetInfo.cend() ? &facts->sourceLabel : nullptr, true);
    }
    m_scanData.scannedAssetIDs.insert(identifier);
    scanDataDidChange();
    if (matchIndexCurrent)
        m_peopleMatchRevision = m_scanRevision;
}

void FullLibraryScanViewModel::recordMissingLibrarySizes(const QList<PhotoAsset>& assets)
{
    // Library photos analysed before their sizes were recorded would count as taking no space
    // for ever, since they are never analysed again: the listing knows their sizes.
    qint64 changes = 0;
    for (const PhotoAsset& asset : assets) {
        if (!asset.fileSize)
            continue;
        const auto info = m_scanData.assetInfo.find(PhotoIdentifier::forLibraryItem(asset.localIdentifier));
        if (info == m_scanData.assetInfo.end() || info->fileSizeBytes || !info->perceptualHash)
            continue;
        info->fileSizeBytes = asset.fileSize;
        ++changes;
    }
    if (changes == 0)
        return;
    scanDataDidChange(changes);
    saveScanData();
}

void FullLibraryScanViewModel::endStatus(const QString& text)
{
    setLastScanSkippedSources(unreachableEnabledSourceNames());
    setStatusText(withSkippedSources(text));
}

QString FullLibraryScanViewModel::withSkippedSources(const QString& text) const
{
    const QString skipped = UnreachableSources::sentence(m_lastScanSkippedSources);
    return skipped.isEmpty() ? text : text + u' ' + skipped;
}

void FullLibraryScanViewModel::postScanCompleteNotification()
{
    if (!m_desktop) {
        qCWarning(lcScan) << "no desktop integration: scan-complete notification not posted";
        return;
    }
    const QString body = withSkippedSources(
        QStringLiteral("%1 people found across %2 photos.").arg(m_people.size()).arg(visiblePhotoCount()));
    // Delivered or not, the scan is over; the outcome is not checked.
    m_desktop->postNotification(QStringLiteral("Scan Complete"), body);
}
