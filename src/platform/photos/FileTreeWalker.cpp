#include "platform/photos/FileTreeWalker.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

enum class EntryKind { File, Folder, Other };

// Uses the type the listing carries; asks the file system only when it does not say, or to
// see what a link names.
EntryKind kindOf(int folderFd, const dirent* entry, bool includeLinksToFiles)
{
    struct stat info {};
    auto linkTarget = [&] {
        if (includeLinksToFiles && ::fstatat(folderFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
            return EntryKind::File;
        return EntryKind::Other;
    };
    switch (entry->d_type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
        return linkTarget();
    case DT_UNKNOWN:
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryKind::Other;
        if (S_ISDIR(info.st_mode))
            return EntryKind::Folder;
        if (S_ISREG(info.st_mode))
            return EntryKind::File;
        return S_ISLNK(info.st_mode) ? linkTarget() : EntryKind::Other;
    default:
        return EntryKind::Other;
    }
}

} // namespace

namespace FileTreeWalker {

QString lowerExtension(QByteArrayView name)
{
    for (qsizetype i = name.size() - 1; i > 0; --i) {
        if (name[i] == '.')
            return QFile::decodeName(name.sliced(i + 1).toByteArray()).toLower();
    }
    return {};
}

bool walk(const QString& root, bool includeLinksToFiles, const Callbacks& callbacks)
{
    QByteArray rootPath = QFile::encodeName(QDir::cleanPath(QDir(root).absolutePath()));
    if (rootPath == "/")
        rootPath.clear();
    // Folders still to list, as absolute byte paths without a trailing slash. A stack, not
    // recursion, so a deep tree costs neither call depth nor open descriptors.
    std::vector<QByteArray> pending{rootPath};
    bool atRoot = true;
    while (!pending.empty()) {
        const QByteArray folder = std::move(pending.back());
        pending.pop_back();
        // O_NOFOLLOW below the root: a folder swapped for a link after it was listed is not
        // followed either.
        const int fd = ::open(folder.isEmpty() ? "/" : folder.constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | (atRoot ? 0 : O_NOFOLLOW));
        if (fd < 0) {
            if (atRoot)
                return false;
            continue;
        }
        atRoot = false;
        DIR* stream = ::fdopendir(fd);
        if (!stream) {
            ::close(fd);
            continue;
        }
        const QString prefix = QFile::decodeName(folder) + u'/';
        std::vector<QByteArray> subfolders;
        while (const dirent* entry = ::readdir(stream)) {
            if (entry->d_name[0] == '.') // hidden, and the "." and ".." entries
                continue;
            const QByteArrayView name(entry->d_name, qsizetype(std::strlen(entry->d_name)));
            switch (kindOf(fd, entry, includeLinksToFiles)) {
            case EntryKind::Folder:
                if (!callbacks.enterFolder || callbacks.enterFolder(name))
                    subfolders.push_back(folder + '/' + name.toByteArray());
                break;
            case EntryKind::File:
                callbacks.file(prefix, name, fd);
                break;
            case EntryKind::Other:
                break;
            }
        }
        ::closedir(stream);
        // Reversed onto the stack so that subfolders are visited in listing order.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            pending.push_back(std::move(*it));
    }
    return true;
}

} // namespace FileTreeWalker
