#include "engine/FullLibraryScanViewModel.h"

#include "engine/Clock.h"
#include "engine/EngineWorkers.h"
#include "engine/FileExistence.h"
#include "engine/FolderAccess.h"
#include "engine/FolderPaths.h"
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

// Equality for photo identifiers that are mostly paths: two different ones tend to share a
// long folder prefix and differ near the end, so comparing from the end settles most
// unequal pairs within a few characters.
bool sameIdentifier(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    if (a.constData() == b.constData())
        return true;
    return std::equal(a.crbegin(), a.crend(), b.crbegin());
}

} // namespace

FullLibraryScanViewModel::FullLibraryScanViewModel(Collaborators collaborators, QObject* parent)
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
        ? std::make_unique<PersistenceStore>(*m_settings)
        : std::make_unique<PersistenceStore>(*m_settings, m_scanDataFile);
    m_sourceStore = std::make_unique<ScanSourceStore>(*m_settings, SettingsKeys::folderSources);

    // 2. The scan data; loading is not a change.
    m_scanData = m_persistenceStore->loadOnQueue();
    m_sourceTallies = SourceTallies(m_scanData);
    // 3. to 5.
    m_folderSources = m_sourceStore->load();
    m_lastScanDate = m_persistenceStore->lastScanDate();
    m_photosLibraryEnabled = StoredSettings::photosLibraryEnabled(*m_settings);
    // 6. An empty stored array is a value: it hides every photo until the next scan.
    if (const auto stored = m_settings->stringListValue(SettingsKeys::enabledSourceLabels))
        m_enabledSourceLabels = LabelSet(stored->cbegin(), stored->cend());
    else
        m_enabledSourceLabels = defaultEnabledSourceLabels();
    // 7. to 10.
    refreshPeople();
    restoreFolderAccess();
    pruneMissingLocalFiles();
    pruneAssetsFromRemovedSources();
}

FullLibraryScanViewModel::~FullLibraryScanViewModel()
{
    // The stores hold the settings by reference and finish pending writes when they go, so
    // they go first: the settings are declared after them and would be destroyed before.
    m_persistenceStore.reset();
    m_sourceStore.reset();
}

// ---- shared helpers ---------------------------------------------------------------------

void FullLibraryScanViewModel::scanDataDidChange(qint64 changes)
{
    if (changes <= 0)
        return;
    m_scanRevision += changes;
    emit scanDataChanged();
    if (!m_suppressPeopleRefresh)
        refreshPeople();
}

void FullLibraryScanViewModel::saveScanData()
{
    m_persistenceStore->save(m_scanData);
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
    const LabelSet& enabled = m_enabledSourceLabels;
    const auto& info = m_scanData.assetInfo;

    // Each visible face gives a (person slot, photo) pair; a photo is named by the address of
    // its facts entry, which is stable for the length of this pass. Faces of one photo follow
    // each other and photos of one source mostly do too, so the last answers are reused.
    QHash<QUuid, qsizetype> slotOfPerson;
    std::vector<QUuid> personOfSlot;
    std::vector<std::pair<qsizetype, const ScannedAssetInfo*>> pairs;
    pairs.reserve(size_t(m_scanData.faces.size()));

    const QString* lastIdentifier = nullptr;
    const ScannedAssetInfo* lastVisible = nullptr;
    const QString* lastLabel = nullptr;
    bool lastLabelEnabled = false;
    for (const FaceRecord& face : m_scanData.faces) {
        if (!lastIdentifier || !sameIdentifier(face.assetLocalIdentifier, *lastIdentifier)) {
            lastIdentifier = &face.assetLocalIdentifier;
            lastVisible = nullptr;
            const auto it = info.constFind(face.assetLocalIdentifier);
            if (it != info.cend()) {
                if (!lastLabel || it->sourceLabel != *lastLabel) {
                    lastLabel = &it->sourceLabel;
                    lastLabelEnabled = enabled.contains(it->sourceLabel);
                }
                if (lastLabelEnabled)
                    lastVisible = &*it;
            }
        }
        if (!lastVisible)
            continue;
        auto slot = slotOfPerson.find(face.personID);
        if (slot == slotOfPerson.end()) {
            slot = slotOfPerson.insert(face.personID, qsizetype(personOfSlot.size()));
            personOfSlot.push_back(face.personID);
        }
        pairs.emplace_back(*slot, lastVisible);
    }

    // Distinct photos per person: bucket the pairs by person, then sort each small bucket.
    const size_t slotCount = personOfSlot.size();
    std::vector<size_t> bucketStart(slotCount + 1, 0);
    for (const auto& pair : pairs)
        ++bucketStart[size_t(pair.first) + 1];
    for (size_t slot = 0; slot < slotCount; ++slot)
        bucketStart[slot + 1] += bucketStart[slot];
    std::vector<const ScannedAssetInfo*> photosBySlot(pairs.size());
    std::vector<size_t> fill(bucketStart.begin(), bucketStart.end() - 1);
    for (const auto& pair : pairs)
        photosBySlot[fill[size_t(pair.first)]++] = pair.second;

    PhotoCounts counts;
    counts.reserve(qsizetype(slotCount));
    for (size_t slot = 0; slot < slotCount; ++slot) {
        const auto begin = photosBySlot.begin() + qsizetype(bucketStart[slot]);
        const auto end = photosBySlot.begin() + qsizetype(bucketStart[slot + 1]);
        std::sort(begin, end);
        counts.insert(personOfSlot[slot], int(std::unique(begin, end) - begin));
    }

    PersonList people;
    for (const PersonRecord& person : m_scanData.persons) {
        if (slotOfPerson.contains(person.id))
            people.append(person);
    }

    m_people = std::move(people);
    m_photoCounts = std::move(counts);
    emit peopleChanged();
    emit photoCountsChanged();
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
    m_enabledSourceLabels = defaultEnabledSourceLabels();
    QStringList stored(m_enabledSourceLabels.cbegin(), m_enabledSourceLabels.cend());
    stored.sort(); // order carries no meaning; sorted keeps the settings file stable
    m_settings->setStringList(SettingsKeys::enabledSourceLabels, stored);
    emit enabledSourceLabelsChanged();
    ++m_scanRevision;
    refreshPeople();
}

// ---- folder access ----------------------------------------------------------------------

void FullLibraryScanViewModel::restoreFolderAccess()
{
    UuidSet needReconnect = m_sourcesNeedingReconnect;
    FolderSourceList sources = m_folderSources;
    bool sourcesChanged = false;

    for (const FolderSource& source : m_folderSources) {
        const QUuid id = source.id;
        if (const auto active = m_activeFolderAccess.constFind(id); active != m_activeFolderAccess.cend()) {
            if (m_folderAccess->canList(*active)) {
                needReconnect.remove(id);
                continue;
            }
            // Dropped without stopping its access.
            m_activeFolderAccess.erase(active);
        }
        const auto resolved = m_folderAccess->resolveBookmark(source.bookmarkData);
        if (!resolved) {
            needReconnect.insert(id);
            continue;
        }
        if (!m_folderAccess->startAccessing(resolved->path)) {
            needReconnect.insert(id);
            continue;
        }
        if (!m_folderAccess->canList(resolved->path)) {
            m_folderAccess->stopAccessing(resolved->path);
            needReconnect.insert(id);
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
    setSourcesNeedingReconnect(std::move(needReconnect));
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

bool FullLibraryScanViewModel::isUnderListableSource(const QString& path, const QString& sourceLabel,
                                                     QHash<QUuid, bool>& listableCache) const
{
    for (const FolderSource& source : m_folderSources) {
        if (source.name != sourceLabel)
            continue;
        const QString folder = folderOf(source);
        if (!FolderPaths::isInside(path, folder))
            continue;
        auto cached = listableCache.find(source.id);
        if (cached == listableCache.end())
            cached = listableCache.insert(source.id, m_folderAccess->canList(folder));
        if (*cached)
            return true;
    }
    return false;
}

QList<FullLibraryScanViewModel::MissingFile>
FullLibraryScanViewModel::missingLocalFiles(const QHash<QString, ScannedAssetInfo>& assetInfo, const QString& volumesRoot)
{
    QList<MissingFile> candidates;
    QStringList paths;
    for (auto it = assetInfo.cbegin(); it != assetInfo.cend(); ++it) {
        const QString& identifier = it.key();
        if (PhotoIdentifier::kind(identifier) != PhotoIdentifier::Kind::File)
            continue;
        const QString path = PhotoIdentifier::rest(identifier);
        if (FolderPaths::isInside(path, volumesRoot)) {
            const QString volume = path.mid(volumesRoot.size()).section(u'/', 0, 0, QString::SectionSkipEmpty);
            if (!volume.isEmpty() && !QFileInfo::exists(volumesRoot + u'/' + volume))
                continue; // the volume is not mounted
        }
        candidates.append({identifier, path, it->sourceLabel});
        paths.append(path);
    }

    const std::vector<bool> exists = FileExistence::check(paths);
    QList<MissingFile> missing;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (!exists[size_t(i)])
            missing.append(std::move(candidates[i]));
    }
    return missing;
}

void FullLibraryScanViewModel::pruneMissingLocalFiles()
{
    removeMissingLocalFiles(missingLocalFiles(m_scanData.assetInfo, volumesRoot()));
}

QCoro::Task<> FullLibraryScanViewModel::pruneMissingLocalFilesOffMain()
{
    QPointer<FullLibraryScanViewModel> self(this);
    // The worker reads its own copy of the facts; the GUI thread may change them meanwhile.
    QFuture<QList<MissingFile>> checking = QtConcurrent::run(
        &EngineWorkers::pool(),
        [assetInfo = m_scanData.assetInfo, root = volumesRoot()] { return missingLocalFiles(assetInfo, root); });
    const QList<MissingFile> missing = co_await checking;
    if (self)
        removeMissingLocalFiles(missing);
}

void FullLibraryScanViewModel::removeMissingLocalFiles(const QList<MissingFile>& candidates)
{
    QHash<QUuid, bool> listableCache;
    QSet<QString> missing;
    for (const MissingFile& file : candidates) {
        // Facts that changed since the files were checked belong to another photo now.
        const auto info = m_scanData.assetInfo.constFind(file.identifier);
        if (info == m_scanData.assetInfo.cend() || info->sourceLabel != file.sourceLabel)
            continue;
        // A folder on an unplugged drive or an unmounted share looks like a deleted one; only
        // a folder that can be read now proves the file is really gone.
        if (isUnderListableSource(file.path, file.sourceLabel, listableCache))
            missing.insert(file.identifier);
    }
    removeAssets(missing);
}

void FullLibraryScanViewModel::pruneAssetsFromRemovedSources()
{
    LabelSet known;
    for (const FolderSource& source : m_folderSources)
        known.insert(source.name);
    known.insert(PhotoIdentifier::photosLibrarySourceLabel.toString());

    QSet<QString> orphaned;
    for (auto it = m_scanData.assetInfo.cbegin(); it != m_scanData.assetInfo.cend(); ++it) {
        if (!known.contains(it->sourceLabel))
            orphaned.insert(it.key());
    }
    removeAssets(orphaned);
}

void FullLibraryScanViewModel::removeAssets(const QSet<QString>& identifiers)
{
    if (identifiers.isEmpty())
        return;
    qint64 changes = 0;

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

    m_scanData.faces.removeIf([&](const FaceRecord& face) { return identifiers.contains(face.assetLocalIdentifier); });
    ++changes;

    // The earliest remaining face of each person, found in one pass when it is needed.
    QHash<QUuid, qsizetype> firstFace;
    bool firstFaceKnown = false;
    QSet<QUuid> faceless;
    for (PersonRecord& person : m_scanData.persons) {
        if (!identifiers.contains(person.representativeAssetID))
            continue;
        if (!firstFaceKnown) {
            for (qsizetype i = m_scanData.faces.size() - 1; i >= 0; --i)
                firstFace.insert(m_scanData.faces.at(i).personID, i);
            firstFaceKnown = true;
        }
        const auto face = firstFace.constFind(person.id);
        if (face == firstFace.cend()) {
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

    scanDataDidChange(changes);
    saveScanData();
    // The similar-photo groups and the duplicate figures drawn from them follow the removal
    // (a warm-up in flight drops its now stale result); a running scan groups when it ends.
    if (!m_isScanning)
        scheduleSimilarPhotosWarmUp();
}
