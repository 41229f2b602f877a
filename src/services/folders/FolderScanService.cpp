/*
 * Lists the image files below a folder and finds which folders above those images lie on another
 * device than their parent. The walker's callbacks in listImageFiles filter names and collect both
 * the files and the folders directly holding them; findMountPoints then climbs from those folders
 * towards the root and compares devices. isMountPoint makes the same comparison for one folder.
 */
#include "services/folders/FolderScanService.h"

#include "platform/decoders/ImageDecoder.h"
#include "platform/desktop/FolderChooser.h"
#include "platform/photos/FileTreeWalker.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <sys/stat.h>

namespace {

std::optional<quint64> systemDeviceOf(const QString& folder)
{
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return std::nullopt;
    return quint64(info.st_dev);
}

// Works on the text alone, so the path must be absolute and clean: "/media/usb" gives "/media",
// "/media" gives "/".
QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash > 0 ? path.left(slash) : QStringLiteral("/");
}

// A template, so that both m_deviceOf and the remembering lambda in findMountPoints fit. The root
// is ruled out first because parentOf gives the root itself for it.
template <typename Query>
bool differsFromParent(const QString& folder, const Query& deviceOf)
{
    if (folder == u'/')
        return false;
    const std::optional<quint64> own = deviceOf(folder);
    const std::optional<quint64> parent = deviceOf(parentOf(folder));
    return own && parent && *own != *parent;
}

} // namespace

FolderScanService::FolderScanService(DeviceQuery deviceOf)
    : m_deviceOf(deviceOf ? std::move(deviceOf) : DeviceQuery(systemDeviceOf))
{
}

const QSet<QString>& FolderScanService::imageExtensions()
{
    // Exactly what the decoders read, so every listed file can be loaded.
    return ImageDecoder::imageExtensions();
}

const QSet<QString>& FolderScanService::skippedFolderNames()
{
    static const QSet<QString> set = {"Library", "DerivedData", "node_modules", ".git", ".build", "Pods",
                                      "$RECYCLE.BIN", "System Volume Information", ".Trash", "CoreSimulator"};
    return set;
}

const QSet<QString>& FolderScanService::skippedPackageExtensions()
{
    static const QSet<QString> set = {"photoslibrary", "app", "xcassets", "framework", "bundle", "xcodeproj",
                                      "xcworkspace"};
    return set;
}

QCoro::Task<std::optional<QString>> FolderScanService::chooseFolder(FolderChooser& chooser,
                                                                    std::optional<QString> startingAt) const
{
    FolderChooserRequest request;
    request.prompt = QStringLiteral("Select Folder to Scan");
    request.message = QStringLiteral("Choose a folder — Trelvane will scan it (including subfolders) for photos.");
    request.startDirectory = startingAt.value_or(QString());
    co_return co_await chooser.chooseFolder(std::move(request));
}

QStringList FolderScanService::findImageFiles(const QString& folder, const CancellationToken& stop) const
{
    return listImageFiles(folder, stop).files;
}

ImageFileListing FolderScanService::listImageFiles(const QString& folder, const CancellationToken& stop) const
{
    ImageFileListing listing;
    // Shared with unreadableName but without the cancellation check, so what counts as left out
    // does not depend on `stop`.
    const auto entered = [](QByteArrayView name) {
        return !skippedFolderNames().contains(QFile::decodeName(name.toByteArray()))
            && !skippedPackageExtensions().contains(FileTreeWalker::lowerExtension(name));
    };
    const auto isImage = [](QByteArrayView name) {
        return imageExtensions().contains(FileTreeWalker::lowerExtension(name));
    };
    FileTreeWalker::Callbacks callbacks;
    callbacks.enterFolder = [&](QByteArrayView name) { return !stop.isCancelled() && entered(name); };
    // The files of one folder come one after the other.
    QStringList holdingImages;
    callbacks.file = [&](const QString& folderPrefix, QByteArrayView name, int) {
        if (!isImage(name))
            return;
        listing.files.append(folderPrefix + QFile::decodeName(name.toByteArray()));
        // Compares without building a string: after "/p/a", the prefix "/p/a/" adds nothing, while
        // "/p/b/" has the same length but another start and is added.
        if (holdingImages.isEmpty() || holdingImages.constLast().size() != folderPrefix.size() - 1
            || !folderPrefix.startsWith(holdingImages.constLast()))
            holdingImages.append(folderPrefix.chopped(1));
    };
    // Only what would have been scanned counts: a folder's contents are unknown, so it counts
    // whenever it would have been entered.
    callbacks.unreadableName = [&](const QString& folderPrefix, QByteArrayView name, bool isFolder) {
        if (isFolder ? !entered(name) : !isImage(name))
            return;
        FileTreeWalker::logUnreadableName(folderPrefix, name);
        ++listing.unreadableNames;
    };
    FileTreeWalker::walk(folder, true, callbacks);
    // The climb in findMountPoints stops where a path equals this text, so a trailing "/" left on
    // it would let the climb run on to "/".
    findMountPoints(QDir::cleanPath(QDir(folder).absolutePath()), holdingImages, listing);
    return listing;
}

void FolderScanService::findMountPoints(const QString& root, const QStringList& holdingImages,
                                        ImageFileListing& listing) const
{
    for (const QString& holding : holdingImages) {
        // A folder already in the set had its ancestors added with it, so the climb can stop
        // there. With root "/p", the holder "/p/a/b" adds itself, "/p/a" and "/p"; then "/p/a/c"
        // adds only itself. An empty holder stands for "/", whose prefix lost its only character.
        for (QString folder = holding.isEmpty() ? QStringLiteral("/") : holding;
             !listing.foldersWithImages.contains(folder); folder = parentOf(folder)) {
            listing.foldersWithImages.insert(folder);
            if (folder == root || folder == u'/')
                break;
        }
    }
    // A drive mounted inside the folder (or the folder itself on one): its photos are out of
    // reach, not gone, once it is unplugged, so the scan remembers where it was mounted.
    QHash<QString, std::optional<quint64>> devices;
    // Siblings share a parent, so each path is asked about once per scan; a failed query is
    // remembered too.
    const auto deviceOf = [&](const QString& path) {
        auto known = devices.constFind(path);
        if (known == devices.cend())
            known = devices.insert(path, m_deviceOf(path));
        return *known;
    };
    for (const QString& folder : std::as_const(listing.foldersWithImages)) {
        if (differsFromParent(folder, deviceOf))
            listing.mountPoints.insert(folder);
    }
}

bool FolderScanService::isMountPoint(const QString& folder) const
{
    // Cleaned first because parentOf("/media/usb/") would give "/media/usb", the same folder, and
    // no difference would ever show.
    return differsFromParent(QDir::cleanPath(folder), m_deviceOf);
}
