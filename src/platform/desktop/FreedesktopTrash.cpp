/*
 * Moves a file to a Trash by writing its restore record and then renaming the file, under the
 * first name free for both. Before any record is written, the path is checked, its folder made
 * canonical and a Trash looked up for the file's device. A name whose record or file exists
 * already is skipped for the next one, and a record whose rename failed is removed again. Failures
 * return a problem for the user and a message with the path.
 */
#include "platform/desktop/FreedesktopTrash.h"

#include "platform/core/FileNameLength.h"
#include "platform/desktop/TrashDirectory.h"
#include "platform/core/FileSystemCalls.h"
#include "platform/desktop/TrashInfoFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

const QByteArray infoSuffix = QByteArrayLiteral(".trashinfo");

QString describe(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The name a file takes in the Trash on its n-th attempt: its own, then "name (2).jpg" and so
// on, shortened where needed so that the record's name ("….trashinfo") fits the file system.
QByteArray trashName(const QString& fileName, int attempt)
{
    // A dot at the start marks a hidden name, not an extension: on attempt 2 ".profile" becomes
    // ".profile (2)", while "a.tar.gz" becomes "a.tar (2).gz".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    const QString number = attempt > 1 ? QStringLiteral(" (%1)").arg(attempt) : QString();
    // Counted in UTF-8 bytes, not characters. On attempt 2 of a .jpg the stem gets maxBytes less
    // 10 for the record's suffix and 8 for " (2).jpg".
    const qsizetype room = FileNameLength::maxBytes - infoSuffix.size() - (number + extension).toUtf8().size();
    return QFile::encodeName(FileNameLength::fitted(stem, room) + number + extension);
}

// The record's Path: absolute for the home Trash, relative to the top directory for a drive's.
QByteArray recordedPath(const QByteArray& original, const QByteArray& topDirectory)
{
    if (topDirectory.isEmpty())
        return original;
    // Skips the slash after the top directory unless it is part of it: "/mnt/usb/a.jpg" under
    // "/mnt/usb" gives "a.jpg", and "/b/a.jpg" under "/" gives "b/a.jpg".
    return original.mid(topDirectory.endsWith('/') ? topDirectory.size() : topDirectory.size() + 1);
}

TrashProblem moveProblem(int error)
{
    // The record was written just before, so a refusal here is put down to the file's own folder;
    // in trashWriteProblem() the same errors mean a read-only Trash.
    switch (error) {
    case EXDEV:
        return TrashProblem::noTrash;
    case ENOENT:
        return TrashProblem::gone;
    case EACCES:
    case EPERM:
    case EROFS:
        return TrashProblem::notPermitted;
    case ENOSPC:
    case EDQUOT:
        return TrashProblem::diskFull;
    default:
        return TrashProblem::failed;
    }
}

} // namespace

FreedesktopTrash::FreedesktopTrash(std::shared_ptr<FileSystemCalls> fileSystem)
    : m_fileSystem(fileSystem ? std::move(fileSystem) : std::make_shared<FileSystemCalls>())
{
}

TrashResult FreedesktopTrash::moveToTrash(const QString& path) const
{
    FileSystemCalls& fs = *m_fileSystem;
    TrashResult result;
    const auto failure = [&](TrashProblem problem, const QString& why) {
        result.problem = problem;
        result.error = QStringLiteral("Cannot move %1 to the Trash: %2").arg(path, why);
        return result;
    };
    if (!QDir::isAbsolutePath(path))
        return failure(TrashProblem::failed, QStringLiteral("not an absolute path"));
    // cleanPath() drops a trailing slash, so the text after the last slash is the file's name. For
    // "/a.jpg" that slash is at 0 and the folder is "/".
    const QByteArray source = QFile::encodeName(QDir::cleanPath(path));
    const qsizetype slash = source.lastIndexOf('/');
    const QByteArray folder = slash == 0 ? QByteArrayLiteral("/") : source.left(slash);
    const QString fileName = QFile::decodeName(source.mid(slash + 1));

    // lstat() describes a link itself, whose device is the one the rename works on; the stat()
    // further down follows the link to require a regular file at its end.
    struct stat own {};
    if (const int error = fs.lstat(source, own)) {
        struct stat parent {};
        if (error != ENOENT)
            return failure(TrashProblem::failed, describe(error));
        // Gone from a folder that is there: deleted or moved by hand. A missing folder may be
        // a drive that is not plugged in, where the photo still is.
        const bool folderThere = fs.stat(folder, parent) == 0 && S_ISDIR(parent.st_mode);
        return failure(folderThere ? TrashProblem::gone : TrashProblem::unreachable, describe(error));
    }
    struct stat target {};
    if (fs.stat(source, target) != 0 || !S_ISREG(target.st_mode))
        return failure(TrashProblem::notAFile, QStringLiteral("not a regular file"));

    // Only the folder is resolved, since resolving the whole path would record a link's target in
    // place of the link. The buffer is allocated by realpath() and must be freed here.
    char* resolved = ::realpath(folder.constData(), nullptr);
    if (!resolved)
        return failure(TrashProblem::failed, describe(errno));
    const QByteArray canonicalFolder(resolved);
    std::free(resolved);

    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return failure(TrashProblem::noTrash, QStringLiteral("there is no home folder for a Trash"));
    const TrashDirectoryLookup found =
        findTrashDirectory(fs, canonicalFolder, own.st_dev, QFile::encodeName(dataHome + QStringLiteral("/Trash")));
    if (!found.directory)
        return failure(found.problem, found.detail);
    const TrashDirectory& trash = *found.directory;

    // The root counts as empty here, so a file in it is recorded as "/a.jpg" and not "//a.jpg".
    const QByteArray original = (canonicalFolder == "/" ? QByteArray() : canonicalFolder) + '/' + source.mid(slash + 1);
    const QByteArray record =
        TrashInfoFile::contents(recordedPath(original, trash.topDirectory), QDateTime::currentDateTime());
    for (int attempt = 1; attempt <= nameAttempts; ++attempt) {
        const QByteArray name = trashName(fileName, attempt);
        const QByteArray info = trash.info + '/' + name + infoSuffix;
        const int written = TrashInfoFile::write(fs, info, record);
        if (written == EEXIST)
            continue;
        if (written != 0)
            return failure(trashWriteProblem(written), QStringLiteral("its restore record could not be written: ") + describe(written));
        const QByteArray destination = trash.files + '/' + name;
        // Must not replace: the Trash may hold a file of this name without a record, which a plain
        // rename would overwrite.
        const int moved = fs.renameNoReplace(source, destination);
        if (moved == 0) {
            result.ok = true;
            result.pathInTrash = QFile::decodeName(destination);
            return result;
        }
        // No record without its file: the Trash would list a photo it does not hold.
        fs.remove(info);
        if (moved != EEXIST)
            return failure(moveProblem(moved), describe(moved));
    }
    return failure(TrashProblem::tooManyNames, QStringLiteral("the Trash holds too many files of this name"));
}
