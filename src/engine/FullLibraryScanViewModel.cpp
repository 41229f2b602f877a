#include "engine/FullLibraryScanViewModel.h"

#include "engine/AssetRemoval.h"
#include "engine/Clock.h"
#include "engine/EngineWorkers.h"
#include "engine/FolderAccess.h"
#include "engine/MissingPhotos.h"
#include "platform/async/Discard.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "platform/settings/StoredSettings.h"
#include "services/folders/FolderScanService.h"
#include "services/photos/PhotoLibraryService.h"
#include "services/records/PhotoIdentifier.h"
#include "services/storage/PersistenceStore.h"
#include "services/storage/ScanSourceStore.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Where removable drives and shares are mounted for this user: the first of the usual places
// that exists, or nothing.
QString defaultVolumesRoot()
{
    const QString user = qEnvironmentVariable("USER");
    QStringList candidates;
    if (!user.isEmpty())
        candidates << QStringLiteral("/run/media/") + user << QStringLiteral("/media/") + user;
    candidates << QStringLiteral("/mnt");
    for (const QString& candidate : std::as_const(candidates)) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return {};
}

} // namespace

FullLibraryScanViewModel::FullLibraryScanViewModel(Collaborators collaborators, QObject* parent)
    : FullLibraryScanViewModel(std::move(collaborators), StartUp::now, parent)
{
}

FullLibraryScanViewModel::FullLibraryScanViewModel(Collaborators collaborators, StartUp startUp, QObject* parent)
    : QObject(parent)
    , m_photoLibraryService(std::move(collaborators.photoLibrary))
    , m_folderScanService(std::move(collaborators.folderScan))
    , m_settings(std::move(collaborators.settings))
    , m_folderChooser(std::move(collaborators.folderChooser))
    , m_presenter(std::move(collaborators.presenter))
    , m_desktop(std::move(collaborators.desktop))
    , m_clock(std::move(collaborators.clock))
    , m_folderAccess(std::move(collaborators.folderAccess))
    , m_volumesRoot(std::move(collaborators.volumesRoot))
    , m_scanDataFile(std::move(collaborators.scanDataFile))
{
    // 1. Initial values and the owned services.
    if (!m_settings)
        m_settings = std::make_shared<Settings>();
    if (!m_clock)
        m_clock = std::make_shared<SystemClock>();
    if (!m_folderAccess)
        m_folderAccess = std::make_shared<SystemFolderAccess>();
    if (m_volumesRoot.isEmpty())
        m_volumesRoot = defaultVolumesRoot();
    m_lastCheckpointDate = now();
    if (!m_photoLibraryService)
        m_photoLibraryService = std::make_shared<PhotoLibraryService>();
    if (!m_folderScanService)
        m_folderScanService = std::make_shared<FolderScanService>();
    m_persistenceStore = m_scanDataFile.isEmpty()
        ? std::make_shared<PersistenceStore>(*m_settings)
        : std::make_shared<PersistenceStore>(*m_settings, m_scanDataFile);
    if (!collaborators.dataDiskFull.isEmpty())
        m_persistenceStore->refuseSavesForFullDisk(collaborators.dataDiskFull);
    m_sourceStore = std::make_unique<ScanSourceStore>(*m_settings, SettingsKeys::folderSources);
    watchWrites();

    // 2. to 10., here and now or later on a worker (StartUp.cpp).
    if (startUp == StartUp::now) {
        const StartUpInput input = readStartUpSettings();
        applyStartUp(loadAndCheck(*m_persistenceStore, input));
    }
}

FullLibraryScanViewModel::~FullLibraryScanViewModel()
{
    m_workStop.cancel();
    // A scan cut off by the end of the program keeps what it has analysed, as a checkpoint
    // would, and carries on at the next start if what it saved is on disk.
    if (m_isScanning && !m_persistenceStore->saveRefusal()) {
        const bool unsaved = m_appliedSinceCheckpoint > 0;
        if (unsaved)
            m_persistenceStore->saveQueued(m_scanData);
        if (unsaved || m_checkpointQueued) {
            m_persistenceStore->waitForWrites();
            if (!m_persistenceStore->writeFailure())
                rememberUnfinishedScan();
        }
    }
    stopWatchingWrites();
    // The stores hold the settings by reference and finish pending writes when they go, so
    // they go first: the settings are declared after them and would be destroyed before.
    m_persistenceStore.reset();
    m_sourceStore.reset();
}

// ---- shared helpers ---------------------------------------------------------------------

void FullLibraryScanViewModel::scanDataDidChange(qint64 changes, const PeopleChange& people)
{
    if (changes <= 0)
        return;
    m_scanRevision += changes;
    emit scanDataChanged();
    if (m_suppressPeopleRefresh)
        m_peopleStale = true;
    else if (people.everyone || m_peopleStale)
        refreshPeople();
    else
        refreshPeopleOf(people.recount);
}

void FullLibraryScanViewModel::saveScanData()
{
    // The store refuses a save at once, on this thread, when it keeps a file it could not read.
    m_persistenceStore->saveQueued(m_scanData);
    reportSaveRefusal();
}

void FullLibraryScanViewModel::finishSaving()
{
    m_persistenceStore->waitForWrites();
}

void FullLibraryScanViewModel::saveFolderSources()
{
    m_sourceStore->save(m_folderSources);
}

void FullLibraryScanViewModel::setStatusText(const QString& text)
{
    m_statusText = text;
    emit statusTextChanged();
}

void FullLibraryScanViewModel::failScan(const QString& message)
{
    setStatusText(message);
    emit scanFailed(message);
}

void FullLibraryScanViewModel::setFolderSources(FolderSourceList sources)
{
    m_folderSources = std::move(sources);
    emit folderSourcesChanged();
}

void FullLibraryScanViewModel::setSourcesNeedingReconnect(UuidSet ids)
{
    if (ids == m_sourcesNeedingReconnect)
        return;
    m_sourcesNeedingReconnect = std::move(ids);
    emit sourcesNeedingReconnectChanged();
}

Date FullLibraryScanViewModel::now() const
{
    return m_clock->now();
}

// ---- people and visibility --------------------------------------------------------------

void FullLibraryScanViewModel::refreshPeople()
{
    m_peopleApplied = ++m_peopleRequested;
    m_peopleStale = false;
    applyPeople(PeopleCounting::countAll(m_scanData, m_enabledSourceLabels));
}

void FullLibraryScanViewModel::refreshPeopleOf(const QSet<QUuid>& personIds)
{
    m_peopleApplied = ++m_peopleRequested;
    PeopleCounting::Counts counts{{}, std::move(m_photoCounts), std::move(m_firstPhotos)};
    PeopleCounting::recount(counts, m_scanData, m_enabledSourceLabels, personIds);
    counts.people = PeopleCounting::shownPeople(m_scanData.persons, counts.photoCounts);
    applyPeople(std::move(counts));
}

void FullLibraryScanViewModel::applyPeople(PeopleCounting::Counts counts)
{
    m_people = std::move(counts.people);
    m_photoCounts = std::move(counts.photoCounts);
    m_firstPhotos = std::move(counts.firstPhotos);
    emit peopleChanged();
    emit photoCountsChanged();
}

QCoro::Task<> FullLibraryScanViewModel::refreshPeopleOffMain(bool current)
{
    QPointer<FullLibraryScanViewModel> self(this);
    // A few tries while the data keeps changing under the count, then one here.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const qint64 request = ++m_peopleRequested;
        const qint64 revision = m_scanRevision;
        QFuture<PeopleCounting::Counts> counting =
            QtConcurrent::run(&EngineWorkers::pool(), [data = m_scanData, labels = m_enabledSourceLabels] {
                return PeopleCounting::countAll(data, labels);
            });
        PeopleCounting::Counts counts = co_await counting;
        if (!self || m_peopleApplied > request)
            co_return;
        if (current && m_scanRevision != revision)
            continue;
        m_peopleApplied = request;
        m_peopleStale = m_scanRevision != revision;
        applyPeople(std::move(counts));
        co_return;
    }
    refreshPeople();
}

bool FullLibraryScanViewModel::isVisible(const QString& identifier) const
{
    const auto it = m_scanData.assetInfo.constFind(identifier);
    return it != m_scanData.assetInfo.cend() && m_enabledSourceLabels.contains(it->sourceLabel);
}

int FullLibraryScanViewModel::visiblePhotoCount() const
{
    return sourceTallies().scannedPhotos(m_enabledSourceLabels);
}

FullLibraryScanViewModel::LabelSet FullLibraryScanViewModel::defaultEnabledSourceLabels() const
{
    LabelSet labels;
    for (const FolderSource& source : m_folderSources) {
        if (source.isEnabled)
            labels.insert(source.name);
    }
    if (m_photosLibraryEnabled)
        labels.insert(PhotoIdentifier::photosLibrarySourceLabel.toString());
    return labels;
}

void FullLibraryScanViewModel::saveEnabledSourceLabels()
{
    applyEnabledSourceLabels();
    refreshPeople();
}

void FullLibraryScanViewModel::applyEnabledSourceLabels()
{
    storeEnabledSourceLabels(defaultEnabledSourceLabels());
    emit enabledSourceLabelsChanged();
    ++m_scanRevision;
    // Until the people are counted under the new labels, no count of a few of them fits.
    m_peopleStale = true;
}

void FullLibraryScanViewModel::storeEnabledSourceLabels(LabelSet labels)
{
    writeEnabledSourceLabels(std::move(labels));
    m_settings->remove(SettingsKeys::unfinishedScanSourceLabels);
}

void FullLibraryScanViewModel::writeEnabledSourceLabels(LabelSet labels)
{
    m_enabledSourceLabels = std::move(labels);
    QStringList stored(m_enabledSourceLabels.cbegin(), m_enabledSourceLabels.cend());
    stored.sort(); // order carries no meaning; sorted keeps the settings file stable
    m_settings->setStringList(SettingsKeys::enabledSourceLabels, stored);
}

void FullLibraryScanViewModel::rememberUnfinishedScanOnceSaved()
{
    m_checkpointQueued = true;
    if (m_unfinishedScanRecorded)
        return;
    // The record makes the next start show what the scan saved: only data on disk may be.
    m_persistenceStore->writesDone().then(this, [this, scan = m_scansStarted] {
        if (m_isScanning && m_scansStarted == scan && !m_persistenceStore->writeFailure())
            rememberUnfinishedScan();
    });
}

void FullLibraryScanViewModel::rememberUnfinishedScan()
{
    if (std::exchange(m_unfinishedScanRecorded, true))
        return;
    const LabelSet labels = defaultEnabledSourceLabels();
    QStringList stored(labels.cbegin(), labels.cend());
    stored.sort();
    m_settings->setStringList(SettingsKeys::unfinishedScanSourceLabels, stored);
}

// ---- folder access ----------------------------------------------------------------------

void FullLibraryScanViewModel::restoreFolderAccess()
{
    UuidSet needReconnect = m_sourcesNeedingReconnect;
    QHash<QUuid, SourceConnection::Absence> absences;
    FolderSourceList sources = m_folderSources;
    bool sourcesChanged = false;
    const auto outOfReach = [&](const QUuid& id, SourceConnection::Absence why) {
        needReconnect.insert(id);
        if (why != SourceConnection::Absence::unreachable)
            absences.insert(id, why);
    };

    for (const FolderSource& source : m_folderSources) {
        const QUuid id = source.id;
        if (const auto active = m_activeFolderAccess.constFind(id); active != m_activeFolderAccess.cend()) {
            const bool lists = m_folderAccess->canList(*active);
            if (lists && !isUnpluggedDriveFolder(*active)) {
                needReconnect.remove(id);
                continue;
            }
            // Dropped without stopping its access; an unplugged drive's folder is checked again below.
            m_activeFolderAccess.erase(active);
        }
        const auto resolved = m_folderAccess->resolveBookmark(source.bookmarkData);
        if (!resolved) {
            outOfReach(id, SourceConnection::Absence::unreachable);
            continue;
        }
        if (!m_folderAccess->startAccessing(resolved->path)) {
            outOfReach(id, SourceConnection::Absence::unreachable);
            continue;
        }
        if (!m_folderAccess->canList(resolved->path)) {
            m_folderAccess->stopAccessing(resolved->path);
            outOfReach(id, SourceConnection::Absence::unreachable);
            continue;
        }
        // The empty folder a drive leaves behind opens, but the source's photos are not there.
        if (isUnpluggedDriveFolder(resolved->path)) {
            m_folderAccess->stopAccessing(resolved->path);
            outOfReach(id, SourceConnection::Absence::driveNotConnected);
            continue;
        }
        if (resolved->isStale) {
            if (const auto fresh = m_folderAccess->makeBookmark(resolved->path)) {
                for (FolderSource& stored : sources) {
                    if (stored.id == id) {
                        stored.bookmarkData = *fresh;
                        sourcesChanged = true;
                        break;
                    }
                }
            }
        }
        m_activeFolderAccess.insert(id, resolved->path);
        needReconnect.remove(id);
    }

    if (sourcesChanged) {
        setFolderSources(std::move(sources));
        saveFolderSources();
    }
    // A change of reason alone is a change the banner shows.
    const bool reasonsChanged = absences != m_folderAbsences;
    m_folderAbsences = std::move(absences);
    if (needReconnect != m_sourcesNeedingReconnect)
        setSourcesNeedingReconnect(std::move(needReconnect));
    else if (reasonsChanged)
        emit sourcesNeedingReconnectChanged();
}

// ---- prunes and removal -----------------------------------------------------------------

QString FullLibraryScanViewModel::volumesRoot() const
{
    return m_volumesRoot;
}

QString FullLibraryScanViewModel::folderOf(const FolderSource& source) const
{
    if (const auto active = m_activeFolderAccess.constFind(source.id); active != m_activeFolderAccess.cend())
        return *active;
    const auto resolved = m_folderAccess->resolveBookmark(source.bookmarkData);
    return resolved ? resolved->path : QString();
}

QString FullLibraryScanViewModel::storedFolderOf(const FolderSource& source) const
{
    const QString resolved = folderOf(source);
    return resolved.isEmpty() ? m_folderAccess->bookmarkedFolder(source.bookmarkData) : resolved;
}

void FullLibraryScanViewModel::removeAssets(const QSet<QString>& identifiers)
{
    if (identifiers.isEmpty())
        return;
    applyRemoval(AssetRemoval::plan(identifiers, m_scanData.faces, m_scanData.persons));
}

QCoro::Task<> FullLibraryScanViewModel::removeAssetsOffMain(QSet<QString> identifiers)
{
    if (identifiers.isEmpty())
        co_return;
    QPointer<FullLibraryScanViewModel> self(this);
    const qint64 revision = m_scanRevision;
    // The snapshot is let go inside the job, before its result comes back: held any longer,
    // the swap below would find the faces shared and copy them all here.
    QFuture<AssetRemoval> planning = QtConcurrent::run(
        &EngineWorkers::pool(),
        [identifiers, faces = m_scanData.faces, persons = m_scanData.persons]() mutable {
            const QList<FaceRecord> snapshotFaces = std::exchange(faces, {});
            const QList<PersonRecord> snapshotPersons = std::exchange(persons, {});
            return AssetRemoval::plan(identifiers, snapshotFaces, snapshotPersons);
        });
    AssetRemoval removal = co_await planning;
    if (!self)
        co_return;
    // Worked out on data that has changed since: done again here, on what is current.
    if (m_scanRevision != revision)
        removeAssets(removal.identifiers);
    else
        applyRemoval(std::move(removal));
}

void FullLibraryScanViewModel::applyRemoval(AssetRemoval removal)
{
    const QSet<QString>& identifiers = removal.identifiers;
    qint64 changes = 0;
    m_trashedNotRemoved.subtract(identifiers);

    for (const QString& identifier : identifiers) {
        const auto info = m_scanData.assetInfo.constFind(identifier);
        m_sourceTallies.photoRemoved(identifier, info != m_scanData.assetInfo.cend() ? &info->sourceLabel : nullptr,
                                     m_scanData.scannedAssetIDs.contains(identifier));
    }
    for (const QString& identifier : identifiers)
        m_scanData.scannedAssetIDs.remove(identifier);
    ++changes;

    for (const QString& identifier : identifiers)
        m_scanData.assetInfo.remove(identifier);
    changes += identifiers.size();

    // When no face went the plan holds the same list: nothing to swap or free.
    if (!removal.remainingFaces.isSharedWith(m_scanData.faces))
        Discard::offGuiThread(std::exchange(m_scanData.faces, std::move(removal.remainingFaces)));
    ++changes;

    // People whose picture went move it to their earliest remaining face, or go without one.
    QSet<QUuid> faceless;
    for (PersonRecord& person : m_scanData.persons) {
        const auto face = removal.newRepresentatives.constFind(person.id);
        if (face == removal.newRepresentatives.cend())
            continue;
        if (*face < 0) {
            faceless.insert(person.id);
            continue;
        }
        const FaceRecord& record = m_scanData.faces.at(*face);
        person.representativeAssetID = record.assetLocalIdentifier;
        person.representativeFaceBox = record.boundingBox;
        changes += 2;
    }
    if (!faceless.isEmpty()) {
        m_scanData.persons.removeIf([&](const PersonRecord& person) { return faceless.contains(person.id); });
        ++changes;
    }

    scanDataDidChange(changes, PeopleChange::only(std::move(removal.touched)));
    saveScanData();
    // The similar-photo groups and the duplicate figures drawn from them follow the removal
    // (a warm-up in flight drops its now stale result); a running scan groups when it ends.
    if (!m_isScanning)
        scheduleSimilarPhotosWarmUp();
}
