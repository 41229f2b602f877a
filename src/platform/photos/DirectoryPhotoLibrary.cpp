#include "platform/photos/DirectoryPhotoLibrary.h"

#include "platform/async/WorkerPools.h"
#include "platform/decoders/ImageDecoder.h"
#include "platform/desktop/DesktopIntegration.h"
#include "platform/desktop/Presenter.h"
#include "platform/core/FileSystemCalls.h"
#include "platform/desktop/TrashWorker.h"
#include "platform/log/Log.h"
#include "platform/photos/FileTreeWalker.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>

namespace {

// Reads capture dates, decodes and copies photos; waited for at exit like every pool.
QThreadPool& libraryPool()
{
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("photo-library"), QThread::idealThreadCount());
    return *pool;
}

CaptureDateIndex::Stamp stampOf(const struct stat& info)
{
    return {qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

Date modificationDate(CaptureDateIndex::Stamp stamp)
{
    return Date::fromUnixSeconds(double(stamp.modifiedNanoseconds) / 1e9);
}

Date fileDate(const QString& absolutePath, CaptureDateIndex::Stamp stamp)
{
    if (auto exif = readExifCaptureDate(absolutePath))
        return *exif;
    return modificationDate(stamp);
}

PhotoAsset assetOf(const QString& relativePath, Date creationDate, CaptureDateIndex::Stamp stamp)
{
    return {relativePath, creationDate, modificationDate(stamp), stamp.size};
}

// Lexically inside the library: relative, no empty, "." or ".." part, nothing hidden.
bool isPlainRelativePath(const QString& identifier)
{
    if (identifier.isEmpty() || identifier.startsWith(u'/') || identifier.contains(QChar(0)))
        return false;
    for (QStringView part : QStringView(identifier).split(u'/')) {
        if (part.isEmpty() || part.startsWith(u'.'))
            return false;
    }
    return true;
}

// The file of a library identifier under `root`, when it is an image file there that no
// linked folder leads out of. Reads only the file system: safe on any thread.
std::optional<QString> pathWithin(const QString& root, const QString& localIdentifier)
{
    if (!isPlainRelativePath(localIdentifier)
        || !ImageDecoder::imageExtensions().contains(QFileInfo(localIdentifier).suffix().toLower()))
        return std::nullopt;
    const QString path = root + u'/' + localIdentifier;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // A linked folder on the way could still lead out of the library.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty() || !QFileInfo(path).canonicalFilePath().startsWith(canonicalRoot + u'/'))
        return std::nullopt;
    return path;
}

// Exclusive create, so an existing file is never replaced; a partial copy is removed.
bool copyToNewFile(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        if (out.write(buffer.constData(), read) != read) {
            ok = false;
            break;
        }
    }
    ok = ok && out.flush();
    out.close();
    if (!ok || out.error() != QFileDevice::NoError) {
        out.remove();
        return false;
    }
    return true;
}

// Puts a trashed file back and drops its freedesktop trash record, if it has one. A rename
// only: never a copy, and never over a file that took the name meanwhile.
bool restoreFromTrash(const QString& originalPath, const QString& pathInTrash)
{
    if (FileSystemCalls().renameNoReplace(QFile::encodeName(pathInTrash), QFile::encodeName(originalPath)) != 0)
        return false;
    const QFileInfo trashed(pathInTrash);
    if (trashed.dir().dirName() == u"files")
        QFile::remove(trashed.dir().absoluteFilePath(QStringLiteral("../info/") + trashed.fileName() + ".trashinfo"));
    return true;
}

// Moves every file to the Trash or, when one cannot go, puts back those that went. On the
// Trash's worker.
PhotoDeletionResult moveAllOrNone(DesktopIntegration& desktop, const QStringList& paths)
{
    std::vector<std::pair<QString, QString>> moved; // original, in the Trash
    for (const QString& path : paths) {
        const TrashResult result = desktop.moveToTrash(path);
        if (result.ok) {
            moved.emplace_back(path, result.pathInTrash);
            continue;
        }
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            if (!restoreFromTrash(it->first, it->second))
                qCCritical(Log::deletion()) << "Could not put a photo back from the Trash after a failed batch";
        }
        // The desktop's message names the file; paths go to the debug log only.
        qCDebug(Log::deletion()) << result.error;
        return {false, QStringLiteral("a photo could not be moved to the Trash; the batch was undone"), result.problem};
    }
    return {true, {}, TrashProblem::none};
}

std::mutex sharedMutex;
std::shared_ptr<PhotoLibrary>& sharedSlot()
{
    static std::shared_ptr<PhotoLibrary> library;
    return library;
}

} // namespace

std::shared_ptr<PhotoLibrary> PhotoLibrary::shared()
{
    std::lock_guard lock(sharedMutex);
    auto& library = sharedSlot();
    if (!library)
        library = std::make_shared<DirectoryPhotoLibrary>(DirectoryPhotoLibrary::defaultRootPath(),
                                                          DirectoryPhotoLibrary::defaultIndexPath());
    return library;
}

void PhotoLibrary::installShared(std::shared_ptr<PhotoLibrary> library)
{
    std::lock_guard lock(sharedMutex);
    sharedSlot() = std::move(library);
}

DirectoryPhotoLibrary::DirectoryPhotoLibrary(QString rootPath, QString indexFilePath,
                                             std::shared_ptr<Presenter> presenter,
                                             std::shared_ptr<DesktopIntegration> desktop)
    : m_root(QDir::cleanPath(QDir(rootPath).absolutePath()))
    , m_presenter(std::move(presenter))
    , m_desktop(std::move(desktop))
    , m_index(std::move(indexFilePath), m_root)
{
}

QString DirectoryPhotoLibrary::defaultRootPath()
{
    const QString name = QStringLiteral("Photos Library.photoslibrary");
    const QString overridden = qEnvironmentVariable("TRELVANE_PHOTO_LIBRARY");
    if (!overridden.isEmpty())
        return overridden;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures + u'/' + name;
    return QDir::homePath() + u'/' + name;
}

QString DirectoryPhotoLibrary::defaultIndexPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Trelvane/photo-library-dates.bin");
}

std::optional<QString> DirectoryPhotoLibrary::filePath(const QString& localIdentifier) const
{
    return pathWithin(m_root, localIdentifier);
}

Date DirectoryPhotoLibrary::creationDate(const QString& relativePath, const QString& absolutePath,
                                         CaptureDateIndex::Stamp stamp)
{
    {
        std::lock_guard lock(m_indexLock);
        if (auto known = m_index.lookup(relativePath, stamp))
            return *known;
    }
    const Date date = fileDate(absolutePath, stamp);
    std::lock_guard lock(m_indexLock);
    m_index.record(relativePath, stamp, date);
    return date;
}

QList<PhotoAsset> DirectoryPhotoLibrary::fetchAllImageAssets()
{
    struct Found {
        QString relativePath;
        CaptureDateIndex::Stamp stamp;
        std::optional<Date> date;
    };
    std::vector<Found> found;
    const qsizetype rootPrefix = m_root.size() + 1;
    FileTreeWalker::Callbacks callbacks;
    callbacks.file = [&](const QString& folderPrefix, QByteArrayView name, int folderFd) {
        if (!ImageDecoder::imageExtensions().contains(FileTreeWalker::lowerExtension(name)))
            return;
        struct stat info {};
        const QByteArray cName = name.toByteArray();
        if (::fstatat(folderFd, cName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            return;
        found.push_back({folderPrefix.mid(rootPrefix) + QFile::decodeName(cName), stampOf(info), std::nullopt});
    };
    int unreadable = 0;
    callbacks.unreadableName = [&](const QString& folderPrefix, QByteArrayView name, bool isFolder) {
        if (!isFolder && !ImageDecoder::imageExtensions().contains(FileTreeWalker::lowerExtension(name)))
            return;
        FileTreeWalker::logUnreadableName(folderPrefix, name);
        ++unreadable;
    };
    const bool listed = FileTreeWalker::walk(m_root, false, callbacks);
    m_unreadableNames = unreadable;
    if (!listed)
        return {};

    QHash<QString, CaptureDateIndex::Stamp> present;
    present.reserve(qsizetype(found.size()));
    std::vector<Found*> unknown;
    {
        std::lock_guard lock(m_indexLock);
        for (Found& file : found) {
            present.insert(file.relativePath, file.stamp);
            file.date = m_index.lookup(file.relativePath, file.stamp);
            if (!file.date)
                unknown.push_back(&file);
        }
    }
    // Reading EXIF is the slow part of a first listing; the files are independent.
    const QString root = m_root;
    QtConcurrent::blockingMap(&libraryPool(), unknown, [&root](Found* file) {
        file->date = fileDate(root + u'/' + file->relativePath, file->stamp);
    });
    {
        std::lock_guard lock(m_indexLock);
        for (const Found* file : unknown)
            m_index.record(file->relativePath, file->stamp, *file->date);
        m_index.retainOnly(present);
        m_index.saveIfChanged();
    }

    QList<PhotoAsset> assets;
    assets.reserve(qsizetype(found.size()));
    for (const Found& file : found)
        assets.append(assetOf(file.relativePath, *file.date, file.stamp));
    std::sort(assets.begin(), assets.end(), [](const PhotoAsset& a, const PhotoAsset& b) {
        if (a.creationDate != b.creationDate)
            return a.creationDate > b.creationDate;
        return a.localIdentifier < b.localIdentifier;
    });
    return assets;
}

QList<PhotoAsset> DirectoryPhotoLibrary::fetchAssets(const QStringList& localIdentifiers)
{
    QList<PhotoAsset> assets;
    for (const QString& identifier : localIdentifiers) {
        const auto path = filePath(identifier);
        struct stat info {};
        if (!path || ::lstat(QFile::encodeName(*path).constData(), &info) != 0)
            continue;
        const CaptureDateIndex::Stamp stamp = stampOf(info);
        assets.append(assetOf(identifier, creationDate(identifier, *path, stamp), stamp));
    }
    // Dates learnt here are written with the next full listing: lookups come one image at a
    // time, and rewriting the whole index for each would cost more than it saves.
    return assets;
}

QList<PhotoAssetResource> DirectoryPhotoLibrary::resources(const PhotoAsset& asset)
{
    if (!filePath(asset.localIdentifier))
        return {};
    return {{PhotoAssetResource::Type::Photo, QFileInfo(asset.localIdentifier).fileName(), asset.localIdentifier}};
}

QCoro::Task<std::optional<QImage>> DirectoryPhotoLibrary::requestImage(PhotoAsset asset, QSize bounds)
{
    // The path is checked on the worker too: resolving it takes several system calls, and a
    // screen asks for dozens of pictures at once.
    // Made outside the co_await: GCC 12 destroys a lambda built inside one twice.
    QFuture<std::optional<QImage>> decoded
        = QtConcurrent::run(&libraryPool(), [root = m_root, identifier = asset.localIdentifier, bounds] {
              const auto path = pathWithin(root, identifier);
              return path ? ImageDecoder::decodeScaled(*path, bounds) : std::nullopt;
          });
    std::optional<QImage> image = co_await decoded;
    co_return image;
}

// Only immutable state and the file system are touched: safe on any thread.
std::optional<QImage> DirectoryPhotoLibrary::readImage(const PhotoAsset& asset, QSize bounds,
                                                       const CancellationToken& stop)
{
    const auto path = filePath(asset.localIdentifier);
    if (!path || stop.isCancelled())
        return std::nullopt;
    return ImageDecoder::decodeScaled(*path, bounds, {}, [&stop] { return stop.isCancelled(); });
}

QCoro::Task<bool> DirectoryPhotoLibrary::writeResource(PhotoAssetResource resource, QString destinationPath)
{
    const auto path = filePath(resource.localIdentifier);
    if (!path)
        co_return false;
    QFuture<bool> copied = QtConcurrent::run(
        &libraryPool(), [source = *path, destinationPath] { return copyToNewFile(source, destinationPath); });
    const bool ok = co_await copied;
    co_return ok;
}

QCoro::Task<PhotoDeletionResult> DirectoryPhotoLibrary::deleteAssets(QList<PhotoAsset> assets)
{
    // The confirmation may outlast every other owner of the library.
    const auto self = weak_from_this().lock();
    if (assets.isEmpty())
        co_return PhotoDeletionResult{false, QStringLiteral("nothing to delete")};
    if (!m_presenter || !m_desktop)
        co_return PhotoDeletionResult{false, QStringLiteral("no way to confirm or to reach the Trash")};

    AlertRequest request;
    request.title = assets.size() == 1 ? QStringLiteral("Delete this photo?")
                                       : QStringLiteral("Delete %1 photos?").arg(assets.size());
    request.message = assets.size() == 1 ? QStringLiteral("The file will be moved to the Trash.")
                                         : QStringLiteral("The files will be moved to the Trash.");
    request.buttons = {QStringLiteral("Cancel"), QStringLiteral("Delete")};
    request.defaultButton = 0;
    request.cancelButton = 0;
    request.destructiveButton = 1;
    auto asking = m_presenter->present(request);
    if (co_await asking != 1)
        co_return PhotoDeletionResult{false, QStringLiteral("the deletion was declined")};

    // Resolved after the answer: the files may have changed while the question was open.
    QStringList paths;
    for (const PhotoAsset& asset : assets) {
        const auto path = filePath(asset.localIdentifier);
        if (!path)
            co_return PhotoDeletionResult{false, QStringLiteral("a photo to delete is gone"), TrashProblem::gone};
        paths.append(*path);
    }
    // The moves wait on the disk: on the Trash's worker, never on the GUI thread.
    QFuture<PhotoDeletionResult> moving =
        QtConcurrent::run(&TrashWorker::pool(), [desktop = m_desktop, paths] { return moveAllOrNone(*desktop, paths); });
    co_return co_await moving;
}
