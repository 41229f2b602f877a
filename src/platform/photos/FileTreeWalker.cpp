#include "platform/photos/FileTreeWalker.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

Q_LOGGING_CATEGORY(lcFiles, "trelvane.files")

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

bool isValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            else if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            else if (lead == 0xF4)
                high = 0x8F; // past U+10FFFF
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += length;
    }
    return true;
}

void logUnreadableName(const QString& folderPrefix, QByteArrayView name)
{
    QString shown;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            shown += QLatin1Char(c);
        else
            shown += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    // Paths go to the debug log only.
    qCDebug(lcFiles).noquote() << "Skipped" << folderPrefix + shown << "- its name is not valid UTF-8";
}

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
            const EntryKind kind = kindOf(fd, entry, includeLinksToFiles);
            if (kind != EntryKind::Other && !isValidUtf8(name)) {
                if (callbacks.unreadableName)
                    callbacks.unreadableName(prefix, name, kind == EntryKind::Folder);
                continue;
            }
            switch (kind) {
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
