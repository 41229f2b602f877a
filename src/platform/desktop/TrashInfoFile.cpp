/*
 * Builds the text of a restore record and stores it, taking each file step only while the ones
 * before it succeeded.
 */
#include "platform/desktop/TrashInfoFile.h"

#include "platform/core/FileSystemCalls.h"

#include <cerrno>

namespace TrashInfoFile {

QByteArray contents(const QByteArray& originalPath, const QDateTime& deletedAt)
{
    return QByteArrayLiteral("[Trash Info]\nPath=") + originalPath.toPercentEncoding("/")
        + QByteArrayLiteral("\nDeletionDate=") + deletedAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
        + '\n';
}

int write(FileSystemCalls& fileSystem, const QByteArray& path, const QByteArray& contents)
{
    int fd = -1;
    // Returning here skips the removal below, so a record that already holds the name survives.
    if (const int error = fileSystem.createExclusive(path, fd))
        return error;
    int error = fileSystem.writeAll(fd, contents);
    if (error == 0)
        error = fileSystem.sync(fd);
    // The descriptor is closed even after a failed write or sync, and the earlier error wins over
    // one from closing.
    const int closed = fileSystem.close(fd);
    if (error == 0)
        error = closed;
    if (error == 0) {
        QByteArray written;
        error = fileSystem.read(path, written, contents.size() + 1);
        // A short record on a full disk reads back shorter than it was written.
        if (error == 0 && written != contents)
            error = ENOSPC;
    }
    if (error != 0)
        fileSystem.remove(path);
    return error;
}

} // namespace TrashInfoFile
