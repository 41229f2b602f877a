#include "platform/desktop/TrashDirectory.h"

#include "platform/core/FileSystemCalls.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

TrashDirectoryLookup failure(TrashProblem problem, const QByteArray& path, int error)
{
    return {std::nullopt, problem,
            QString::fromLocal8Bit(path) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error))};
}

// Something other than a real folder where a Trash folder belongs means there is no Trash.
TrashProblem problemOf(int error)
{
    switch (error) {
    case ENOTDIR:
    case EEXIST:
    case ELOOP:
        return TrashProblem::noTrash;
    default:
        return trashWriteProblem(error);
    }
}

// A real folder at the path, made now when nothing is there: never a link, never a file.
int ensureFolder(FileSystemCalls& fileSystem, const QByteArray& path)
{
    const int made = fileSystem.makeDirectory(path, 0700);
    if (made != 0 && made != EEXIST)
        return made;
    struct stat info {};
    if (const int error = fileSystem.lstat(path, info))
        return error;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// The device of the path's nearest folder that exists.
std::optional<dev_t> deviceOfNearest(FileSystemCalls& fileSystem, QByteArray path)
{
    for (;;) {
        struct stat info {};
        if (fileSystem.stat(path, info) == 0)
            return info.st_dev;
        if (path == "/")
            return std::nullopt;
        path = parentOf(path);
    }
}

// The highest folder above `folder` still on `device`: where the drive is mounted.
QByteArray topDirectoryOf(FileSystemCalls& fileSystem, QByteArray folder, dev_t device)
{
    while (folder != "/") {
        const QByteArray parent = parentOf(folder);
        struct stat info {};
        if (fileSystem.lstat(parent, info) != 0 || info.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

// ".Trash/$uid" under a shared ".Trash" the administrator made (a real folder with the sticky
// bit, so users cannot take each other's folders), else ".Trash-$uid".
TrashDirectoryLookup driveTrash(FileSystemCalls& fileSystem, const QByteArray& top, QByteArray& root)
{
    const QByteArray uid = QByteArray::number(::getuid());
    const QByteArray shared = joined(top, ".Trash");
    struct stat info {};
    if (fileSystem.lstat(shared, info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)
        && ensureFolder(fileSystem, joined(shared, uid)) == 0) {
        root = joined(shared, uid);
        return {};
    }
    root = joined(top, ".Trash-" + uid);
    if (const int error = ensureFolder(fileSystem, root)) {
        // A drive that cannot have a Trash made on it (read-only, not ours) has none to use.
        const bool full = error == ENOSPC || error == EDQUOT;
        return failure(full ? TrashProblem::diskFull : TrashProblem::noTrash, root, error);
    }
    return {};
}

} // namespace

TrashProblem trashWriteProblem(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return TrashProblem::diskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return TrashProblem::trashReadOnly;
    default:
        return TrashProblem::failed;
    }
}

TrashDirectoryLookup findTrashDirectory(FileSystemCalls& fileSystem, const QByteArray& folder, dev_t device,
                                        const QByteArray& homeTrash)
{
    QByteArray root;
    QByteArray top;
    const std::optional<dev_t> homeDevice = deviceOfNearest(fileSystem, homeTrash);
    if (homeDevice == device) {
        root = homeTrash;
        // The Trash itself is private, as the folders in it are.
        int error = fileSystem.makePath(parentOf(root));
        if (error == 0) {
            fileSystem.makeDirectory(root, 0700);
            error = fileSystem.makePath(root);
        }
        if (error != 0)
            return failure(problemOf(error), root, error);
    } else {
        top = topDirectoryOf(fileSystem, folder, device);
        const TrashDirectoryLookup made = driveTrash(fileSystem, top, root);
        if (made.problem != TrashProblem::none)
            return made;
    }
    TrashDirectory directory{joined(root, "files"), joined(root, "info"), top};
    for (const QByteArray& part : {directory.files, directory.info}) {
        if (const int error = ensureFolder(fileSystem, part))
            return failure(problemOf(error), part, error);
    }
    // Never a copy: a Trash on another device (a bind mount, a linked folder) cannot be used.
    struct stat files {};
    if (const int error = fileSystem.lstat(directory.files, files))
        return failure(problemOf(error), directory.files, error);
    if (files.st_dev != device)
        return failure(TrashProblem::noTrash, directory.files, EXDEV);
    return {directory, TrashProblem::none, {}};
}
