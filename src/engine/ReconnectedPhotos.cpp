/*
 * Pairs each photo with a file in the new folder in two passes, cheap path checks first and
 * content hashes only for what is left. Both passes record matches through the same helper, so a
 * file claimed by one photo is not offered to a later one by content or moved path. Photos without
 * a match are then split by whether their old file exists. A separate search walks up from a set
 * of paths to the folder that held them.
 */
#include "engine/ReconnectedPhotos.h"

#include "engine/FileExistence.h"
#include "engine/FolderPaths.h"
#include "engine/MissingPhotos.h"
#include "engine/PhotoFingerprint.h"
#include "services/folders/FolderScanService.h"
#include "services/records/PhotoIdentifier.h"

#include <QFileInfo>

namespace {

QString withSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

ReconnectedPhotos ReconnectedPhotos::find(const QList<Photo>& photos, const QString& oldFolder,
                                          const QString& newFolder, const QSet<QString>& known,
                                          const FolderScanService& walker, const CancellationToken& stop)
{
    ReconnectedPhotos result;
    const QStringList listed = walker.listImageFiles(newFolder, stop).files;
    const QSet<QString> files(listed.cbegin(), listed.cend());
    QSet<QString> taken;
    // Claims the file and records the match together; a match stored without the claim would let
    // another photo take the same file.
    const auto take = [&](const QString& identifier, const QString& file) {
        taken.insert(file);
        result.found.insert(identifier, PhotoIdentifier::forFile(file));
    };
    const auto isFree = [&](const QString& file) {
        return !taken.contains(file) && !known.contains(PhotoIdentifier::forFile(file));
    };

    // By path: in the new folder already, or at the same place below it as below the old.
    QList<Photo> unfound;
    for (const Photo& photo : photos) {
        const QString path = PhotoIdentifier::rest(photo.identifier);
        // A photo already in the new folder keeps its own file without the isFree() test, which
        // would reject it if its own identifier is among the known ones.
        if (files.contains(path)) {
            take(photo.identifier, path);
            continue;
        }
        if (FolderPaths::isInside(path, oldFolder)) {
            // The slash is counted with the old folder: for "/a/Pics" and "/a/Pics/x/1.jpg", 8
            // characters are dropped and "x/1.jpg" is put below the new folder.
            const QString moved = withSlash(newFolder) + path.mid(withSlash(oldFolder).size());
            if (files.contains(moved) && isFree(moved)) {
                take(photo.identifier, moved);
                continue;
            }
        }
        unfound.append(photo);
    }

    // By content, hashing only files of a size one of the photos had.
    QList<MissingPhotos::Photo> wanted;
    QSet<qint64> sizes;
    bool anyUnsized = false;
    for (const Photo& photo : std::as_const(unfound)) {
        // Without a stored hash there is nothing to compare, so the photo stays in unfound and
        // goes straight to the check on disk.
        if (!photo.duplicateHash)
            continue;
        wanted.append({photo.identifier, {}, photo.duplicateHash, photo.fileSize});
        // One photo of unknown size turns the size filter off for the whole pass, since a file of
        // any size might be its match.
        if (photo.fileSize)
            sizes.insert(*photo.fileSize);
        else
            anyUnsized = true;
    }
    if (!wanted.isEmpty()) {
        MissingPhotos byContent(std::move(wanted));
        QStringList candidates;
        for (const QString& file : listed) {
            if (isFree(file))
                candidates.append(file);
        }
        // Among exact copies, the order decides which photo takes which: by path, as stable
        // as the names the user gave them.
        candidates.sort();
        for (const QString& file : std::as_const(candidates)) {
            // Cancelling ends the hashing but still returns a result, in which photos not yet
            // matched count as missing or elsewhere.
            if (stop.isCancelled() || byContent.isEmpty())
                break;
            const qint64 size = QFileInfo(file).size();
            if (!anyUnsized && !sizes.contains(size))
                continue;
            const std::optional<QString> hash = currentDuplicateHash(file);
            if (!hash)
                continue;
            if (const auto photo = byContent.take(PhotoIdentifier::forFile(file), {}, *hash, size))
                take(photo->identifier, file);
        }
    }

    QStringList left;
    for (const Photo& photo : std::as_const(unfound)) {
        if (!result.found.contains(photo.identifier))
            left.append(PhotoIdentifier::rest(photo.identifier));
    }
    const std::vector<bool> exists = FileExistence::check(left);
    // The answers are read by position, so they must stay in the order of the paths in left.
    for (qsizetype i = 0; i < left.size(); ++i)
        (exists[size_t(i)] ? result.elsewhere : result.missing).append(PhotoIdentifier::forFile(left.at(i)));
    return result;
}

QString ReconnectedPhotos::folderHolding(const QStringList& paths, const QString& folderName)
{
    if (paths.isEmpty() || folderName.isEmpty())
        return {};
    QString common = QFileInfo(paths.first()).path();
    for (const QString& path : paths) {
        // Shortens the candidate until it holds this path too: "/p/Pics/a" becomes "/p/Pics" once
        // "/p/Pics/b/2.jpg" is seen. The root is its own parent, so it is turned into an empty
        // string to end the loop.
        while (!common.isEmpty() && !FolderPaths::isInside(path, common))
            common = common == u"/" ? QString() : QFileInfo(common).path();
    }
    // Climbs from the deepest shared folder, so the closest one with the name wins; the root
    // itself is not considered.
    for (QString folder = common; !folder.isEmpty() && folder != u"/"; folder = QFileInfo(folder).path()) {
        if (FolderPaths::lastComponent(folder) == folderName)
            return folder;
    }
    return {};
}
