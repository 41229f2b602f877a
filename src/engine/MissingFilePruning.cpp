#include "engine/FullLibraryScanViewModel.h"

#include "engine/EngineWorkers.h"
#include "engine/FileExistence.h"
#include "engine/FolderAccess.h"
#include "engine/FolderPaths.h"
#include "engine/MissingPhotos.h"
#include "services/records/PhotoIdentifier.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

// A missing file is removed only by a scan, after its walks: the walk tells a folder that
// is the source's own (it holds images) from the empty mount point of an unplugged drive,
// and finds the files that moved within their source, which keep their record, faces and
// people instead of starting new ones.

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
    QSet<QUuid> holdingPhotos; // sources whose folder holds one of the data's photos of its label
};

// The file photos that are gone and the folders that still hold one of them, outside
// volumes that are not mounted. Reads only its arguments, so it runs on any thread.
FileCheck checkFiles(const QHash<QString, ScannedAssetInfo>& assetInfo, const QString& volumesRoot,
                     const QList<SourceFolder>& folders)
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
    FileCheck check;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        MissingFile& file = candidates[i];
        if (!exists[size_t(i)]) {
            check.missing.append(std::move(file));
            continue;
        }
        for (const SourceFolder& folder : folders) {
            if (folder.label == file.sourceLabel && FolderPaths::isInside(file.path, folder.path))
                check.holdingPhotos.insert(folder.id);
        }
    }
    return check;
}

} // namespace

QCoro::Task<> FullLibraryScanViewModel::findMissingPhotos(UuidSet walkedWithImages)
{
    m_missingPhotos.reset();
    QList<SourceFolder> folders;
    for (const FolderSource& source : std::as_const(m_folderSources))
        folders.append({source.id, source.name, folderOf(source)});
    QPointer<FullLibraryScanViewModel> self(this);
    // The worker reads its own copy of the facts; the GUI thread may change them meanwhile.
    QFuture<FileCheck> checking =
        QtConcurrent::run(&EngineWorkers::pool(), [assetInfo = m_scanData.assetInfo, root = volumesRoot(), folders] {
            return checkFiles(assetInfo, root, folders);
        });
    const FileCheck check = co_await checking;
    if (!self)
        co_return;

    QHash<QUuid, FolderState> states;
    for (const SourceFolder& folder : std::as_const(folders)) {
        const bool reachable = !folder.path.isEmpty()
            && (walkedWithImages.contains(folder.id)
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
                       isProvenGone(file.path, file.sourceLabel, states)});
    }
    m_missingPhotos = std::make_unique<MissingPhotos>(std::move(photos));
}

bool FullLibraryScanViewModel::isProvenGone(const QString& path, const QString& sourceLabel,
                                            const QHash<QUuid, FolderState>& folders) const
{
    bool labelHasSources = false;
    bool allReachable = true;
    for (const FolderSource& source : m_folderSources) {
        if (source.name != sourceLabel)
            continue;
        labelHasSources = true;
        // A source added since the files were checked counts as unreachable.
        const FolderState folder = folders.value(source.id);
        if (folder.reachable && FolderPaths::isInside(path, folder.path))
            return true;
        allReachable = allReachable && folder.reachable;
    }
    // Outside every folder of its label (one was reconnected elsewhere, say): only when all of
    // them are reachable is there no folder left that might still hold it.
    return labelHasSources && allReachable;
}

bool FullLibraryScanViewModel::takeOverMissingPhoto(const QString& identifier, const QString& label,
                                                    const QString& duplicateHash, std::optional<qint64> fileSize)
{
    if (!m_missingPhotos || m_missingPhotos->isEmpty())
        return false;
    const std::optional<MissingPhotos::Photo> missing = m_missingPhotos->take(label, duplicateHash, fileSize);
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
    for (const MissingPhotos::Photo& photo : gone)
        paths.append(PhotoIdentifier::rest(photo.identifier));
    // Few as a rule: asked again, so a file put back while the scan ran stays.
    const std::vector<bool> exists = FileExistence::check(paths);
    QSet<QString> identifiers;
    for (qsizetype i = 0; i < gone.size(); ++i) {
        const MissingPhotos::Photo& photo = gone.at(i);
        const auto info = m_scanData.assetInfo.constFind(photo.identifier);
        if (!exists[size_t(i)] && info != m_scanData.assetInfo.cend() && info->sourceLabel == photo.sourceLabel)
            identifiers.insert(photo.identifier);
    }
    removeAssets(identifiers);
}
