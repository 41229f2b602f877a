#include "services/folders/FolderScanService.h"

#include "platform/desktop/FolderChooser.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// The lower-cased extension of a file name given as bytes: the text after the last full stop,
// unless that stop is the first character. Empty when there is none.
QString lowerExtension(const char* name, size_t length)
{
    for (size_t i = length; i > 1; --i) {
        if (name[i - 1] == '.')
            return QFile::decodeName(QByteArray(name + i, qsizetype(length - i))).toLower();
    }
    return {};
}

enum class EntryKind { File, Folder, Other };

// Classifies without a separate query when the directory listing carries the type. A
// symbolic link is followed only to learn whether it names a regular file.
EntryKind kindOf(int directoryFd, const dirent* entry)
{
    switch (entry->d_type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK: {
        struct stat info {};
        if (::fstatat(directoryFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
            return EntryKind::File;
        return EntryKind::Other;
    }
    case DT_UNKNOWN: {
        struct stat info {};
        if (::fstatat(directoryFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryKind::Other;
        if (S_ISDIR(info.st_mode))
            return EntryKind::Folder;
        if (S_ISREG(info.st_mode))
            return EntryKind::File;
        if (S_ISLNK(info.st_mode) && ::fstatat(directoryFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
            return EntryKind::File;
        return EntryKind::Other;
    }
    default:
        return EntryKind::Other;
    }
}

bool isSkippedFolder(const char* name, size_t length)
{
    const QString folderName = QFile::decodeName(QByteArray(name, qsizetype(length)));
    if (FolderScanService::skippedFolderNames().contains(folderName))
        return true;
    return FolderScanService::skippedPackageExtensions().contains(lowerExtension(name, length));
}

} // namespace

const QSet<QString>& FolderScanService::imageExtensions()
{
    static const QSet<QString> set = {"jpg", "jpeg", "png", "heic", "heif", "tiff", "tif", "bmp", "gif", "avif",
                                      "webp", "cr2", "cr3", "nef", "arw", "raf", "dng", "orf", "rw2"};
    return set;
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

QStringList FolderScanService::findImageFiles(const QString& folder) const
{
    QStringList result;
    // Folders still to list, as absolute byte paths without a trailing slash. A stack, not
    // recursion, so a deep tree costs neither call depth nor open descriptors.
    std::vector<QByteArray> pending;
    QByteArray root = QFile::encodeName(QDir::cleanPath(QDir(folder).absolutePath()));
    if (root == "/")
        root.clear();
    pending.push_back(root);
    bool first = true;
    while (!pending.empty()) {
        const QByteArray directory = std::move(pending.back());
        pending.pop_back();
        // The folder asked for may itself be a link; nothing below it is followed.
        const int fd = ::open(directory.isEmpty() ? "/" : directory.constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | (first ? 0 : O_NOFOLLOW));
        first = false;
        if (fd < 0)
            continue;
        DIR* stream = ::fdopendir(fd);
        if (!stream) {
            ::close(fd);
            continue;
        }
        const QString prefix = QFile::decodeName(directory) + u'/';
        std::vector<QByteArray> subfolders;
        while (const dirent* entry = ::readdir(stream)) {
            const char* name = entry->d_name;
            if (name[0] == '.') // hidden, and the "." and ".." entries
                continue;
            const size_t length = std::strlen(name);
            switch (kindOf(fd, entry)) {
            case EntryKind::Folder:
                if (!isSkippedFolder(name, length))
                    subfolders.push_back(directory + '/' + QByteArray(name, qsizetype(length)));
                break;
            case EntryKind::File:
                if (imageExtensions().contains(lowerExtension(name, length)))
                    result.append(prefix + QFile::decodeName(QByteArray(name, qsizetype(length))));
                break;
            case EntryKind::Other:
                break;
            }
        }
        ::closedir(stream);
        // Reversed onto the stack so subfolders are visited in listing order.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            pending.push_back(std::move(*it));
    }
    return result;
}
