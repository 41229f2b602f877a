#include "engine/FullLibraryScanViewModel.h"

#include "engine/EngineWorkers.h"
#include "engine/FileExistence.h"
#include "engine/FolderAccess.h"
#include "engine/FolderPaths.h"
#include "engine/MissingLibraryPhotos.h"
#include "engine/MissingPhotos.h"
#include "engine/SourceMountPoints.h"
#include "platform/settings/Settings.h"
#include "services/photos/PhotoLibraryService.h"
#include "services/records/PhotoIdentifier.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

// A missing photo is removed only by a scan, after its listings: the walk tells a folder
// that is the source's own (it holds images) from the empty mount point of an unplugged
// drive, and the listings find the photos that moved within their source, the photo library
// included, which keep their record, faces and people instead of starting new ones.

namespace {

struct MissingFile {
    QString identifier;
    QString path;
    QString sourceLabel;
};

struct SourceFolder {
    QUuid id;
    QString label;
    QString path;
};

struct FileCheck {
    QList<MissingFile> missing;
    QSet<QUuid> holdingPhotos;         // sources whose folder holds one of the data's photos of its label
    QSet<QString> foldersWithPhotos;   // every folder with one of the data's photos at any depth
    QSet<QString> rememberedWithPhotos; // the remembered mount points with a photo of the data below
};

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash > 0 ? path.left(slash) : QString();
}

// The file photos that are gone and the folders that still hold one of them, outside
// volumes that are not mounted. Reads only its arguments, so it runs on any thread.
FileCheck checkFiles(const QHash<QString, ScannedAssetInfo>& assetInfo, const QString& volumesRoot,
                     const QList<SourceFolder>& folders, const QSet<QString>& remembered)
{
    QList<MissingFile> candidates;
    QStringList paths;
    FileCheck check;
    for (auto it = assetInfo.cbegin(); it != assetInfo.cend(); ++it) {
        const QString& identifier = it.key();
        if (PhotoIdentifier::kind(identifier) != PhotoIdentifier::Kind::File)
            continue;
        const QString path = PhotoIdentifier::rest(identifier);
        for (const QString& mountPoint : remembered)
            if (FolderPaths::isInside(path, mountPoint))
                check.rememberedWithPhotos.insert(mountPoint);
        if (FolderPaths::isInside(path, volumesRoot)) {
            const QString volume = path.mid(volumesRoot.size()).section(u'/', 0, 0, QString::SectionSkipEmpty);
            if (!volume.isEmpty() && !QFileInfo::exists(volumesRoot + u'/' + volume))
                continue; // the volume is not mounted
        }
        candidates.append({identifier, path, it->sourceLabel});
        paths.append(path);
    }

    const std::vector<bool> exists = FileExistence::check(paths);
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        MissingFile& file = candidates[i];
        if (!exists[size_t(i)]) {
            check.missing.append(std::move(file));
            continue;
        }
        for (QString folder = parentOf(file.path); !folder.isEmpty() && !check.foldersWithPhotos.contains(folder);
             folder = parentOf(folder))
            check.foldersWithPhotos.insert(folder);
        for (const SourceFolder& folder : folders) {
            if (folder.label == file.sourceLabel && FolderPaths::isInside(file.path, folder.path))
                check.holdingPhotos.insert(folder.id);
        }
    }
    return check;
}

// A folder of a source as the scan found it: reachable when it can be read and shows that it
// is the source's own, holding one of the data's photos of its label or at least one image.
// An empty mount point of an unplugged drive is not reachable.
struct FolderState {
    QString path;
    bool reachable = false;
};

// What tells, folder by folder, whether the folders between a source's folder and a missing
// file show the file gone.
struct FolderFacts {
    QSet<QString> occupied;   // folders with an image or one of the data's photos at any depth now
    QSet<QString> mountedNow; // mount points among them
    QSet<QString> remembered; // mount points earlier walks found
};

// A folder below the source's that holds nothing now may be the mount point of an unplugged
// drive as well as a folder the user emptied, which nothing here can tell apart: its files
// stay. So do those below a folder that was a mount point and is not one now.
bool folderChainShowsGone(const QString& path, const QString& sourceFolder, const FolderFacts& facts)
{
    const auto unmounted = [&](const QString& folder) {
        return facts.remembered.contains(folder) && !facts.mountedNow.contains(folder);
    };
    for (QString folder = parentOf(path); FolderPaths::isInside(folder, sourceFolder); folder = parentOf(folder)) {
        if (!facts.occupied.contains(folder) || unmounted(folder))
            return false;
    }
    return !unmounted(QDir::cleanPath(sourceFolder));
}

// Whether a file missing at `path` is gone for good: a reachable folder of its label holds
// it and shows it gone, or every folder of its label is reachable and none holds it.
bool isProvenGone(const QString& path, const QString& sourceLabel, const QList<FolderSource>& sources,
                  const QHash<QUuid, FolderState>& folders, const FolderFacts& facts)
{
    bool labelHasSources = false;
    bool allReachable = true;
    bool inReachableFolder = false;
    for (const FolderSource& source : sources) {
        if (source.name != sourceLabel)
            continue;
        labelHasSources = true;
        // A source added since the files were checked counts as unreachable.
        const FolderState folder = folders.value(source.id);
        if (folder.reachable && FolderPaths::isInside(path, folder.path)) {
            if (folderChainShowsGone(path, folder.path, facts))
                return true;
            inReachableFolder = true;
        }
        allReachable = allReachable && folder.reachable;
    }
    // Outside every folder of its label (one was reconnected elsewhere, say): only when all of
    // them are reachable is there no folder left that might still hold it.
    return labelHasSources && allReachable && !inReachableFolder;
}

} // namespace

QCoro::Task<> FullLibraryScanViewModel::findMissingPhotos(WalkedFolders walked, MissingLibraryPhotos library)
{
    m_missingPhotos.reset();
    QList<SourceFolder> folders;
    for (const FolderSource& source : std::as_const(m_folderSources))
        folders.append({source.id, source.name, folderOf(source)});
    const QSet<QString> remembered = SourceMountPoints::load(*m_settings);
    QPointer<FullLibraryScanViewModel> self(this);
    // The worker reads its own copy of the facts; the GUI thread may change them meanwhile.
    QFuture<FileCheck> checking = QtConcurrent::run(
        &EngineWorkers::pool(), [assetInfo = m_scanData.assetInfo, root = volumesRoot(), folders, remembered] {
            return checkFiles(assetInfo, root, folders, remembered);
        });
    const FileCheck check = co_await checking;
    if (!self)
        co_return;

    // Mount points are remembered while photos of the data lie below them.
    SourceMountPoints::store(*m_settings, check.rememberedWithPhotos + walked.mountPoints);
    const FolderFacts facts{walked.foldersWithImages + check.foldersWithPhotos, walked.mountPoints, remembered};
    QHash<QUuid, FolderState> states;
    for (const SourceFolder& folder : std::as_const(folders)) {
        const bool reachable = !folder.path.isEmpty()
            && (walked.withImages.contains(folder.id)
                || (check.holdingPhotos.contains(folder.id) && m_folderAccess->canList(folder.path)));
        states.insert(folder.id, {folder.path, reachable});
    }
    QList<MissingPhotos::Photo> photos;
    for (const MissingFile& file : check.missing) {
        // Facts that changed since the files were checked belong to another photo now.
        const auto info = m_scanData.assetInfo.constFind(file.identifier);
        if (info == m_scanData.assetInfo.cend() || info->sourceLabel != file.sourceLabel)
            continue;
        photos.append({file.identifier, file.sourceLabel, info->duplicateHash, info->fileSizeBytes,
                       isProvenGone(file.path, file.sourceLabel, m_folderSources, states, facts)});
    }
    for (const QString& identifier : std::as_const(library.identifiers)) {
        const auto info = m_scanData.assetInfo.constFind(identifier);
        if (info != m_scanData.assetInfo.cend())
            photos.append(
                {identifier, info->sourceLabel, info->duplicateHash, info->fileSizeBytes, library.provenGone});
    }
    m_missingPhotos = std::make_unique<MissingPhotos>(std::move(photos));
}

bool FullLibraryScanViewModel::takeOverMissingPhoto(const QString& identifier, const QString& label,
                                                    const QString& duplicateHash, std::optional<qint64> fileSize)
{
    if (!m_missingPhotos || m_missingPhotos->isEmpty())
        return false;
    const std::optional<MissingPhotos::Photo> missing = m_missingPhotos->take(identifier, label, duplicateHash, fileSize);
    if (!missing)
        return false;
    // Removed or moved to another source while the scan ran: the file is a photo of its own.
    const auto info = m_scanData.assetInfo.constFind(missing->identifier);
    if (info == m_scanData.assetInfo.cend() || info->sourceLabel != label)
        return false;
    // Faces and people stay as they are, so a match index that was current stays so.
    const bool matchIndexCurrent = m_peopleMatchIndex && m_peopleMatchRevision == m_scanRevision;
    qint64 changes = 0;
    QSet<QUuid> touched;
    movePhotoRecord(missing->identifier, identifier, changes, touched);
    scanDataDidChange(changes, PeopleChange::only(std::move(touched)));
    if (matchIndexCurrent)
        m_peopleMatchRevision = m_scanRevision;
    return true;
}

void FullLibraryScanViewModel::pruneMissingPhotos()
{
    const std::unique_ptr<MissingPhotos> missing = std::move(m_missingPhotos);
    if (!missing)
        return;
    const QList<MissingPhotos::Photo> gone = missing->provenGone();
    QStringList paths;
    QStringList libraryItems;
    for (const MissingPhotos::Photo& photo : gone) {
        if (PhotoIdentifier::kind(photo.identifier) == PhotoIdentifier::Kind::Photos)
            libraryItems.append(PhotoIdentifier::rest(photo.identifier));
        else
            paths.append(PhotoIdentifier::rest(photo.identifier));
    }
    // Few as a rule: asked again, so a photo put back while the scan ran stays.
    const std::vector<bool> exists = FileExistence::check(paths);
    const QSet<QString> resolving = libraryItems.isEmpty() || !m_photoLibraryService
        ? QSet<QString>()
        : m_photoLibraryService->existingIdentifiers(libraryItems);
    QSet<QString> identifiers;
    qsizetype file = 0;
    for (const MissingPhotos::Photo& photo : gone) {
        const bool stillMissing = PhotoIdentifier::kind(photo.identifier) == PhotoIdentifier::Kind::Photos
            ? !resolving.contains(PhotoIdentifier::rest(photo.identifier))
            : !exists[size_t(file++)];
        const auto info = m_scanData.assetInfo.constFind(photo.identifier);
        if (stillMissing && info != m_scanData.assetInfo.cend() && info->sourceLabel == photo.sourceLabel)
            identifiers.insert(photo.identifier);
    }
    removeAssets(identifiers);
}
