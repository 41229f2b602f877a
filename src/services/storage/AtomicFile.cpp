/*
 * Writes new content beside the target and swaps it in, with one failure string steering the
 * steps. The byte overload hands the streaming one a producer that appends once. After production,
 * flush and rename run only while the string is empty, and a non-empty one leads to removal of the
 * temporary file.
 */
#include "services/storage/AtomicFile.h"

#include "services/storage/WriteAll.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

// Reads errno, so call it right after the failed call, before another can overwrite it.
QString systemError(const char* step)
{
    return QString::fromLatin1(step) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

void flushFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

QString write(const QString& filePath, QByteArrayView bytes)
{
    return write(filePath, [bytes](const Append& append) {
        return append(bytes) ? QString() : QStringLiteral("writing failed");
    });
}

QString write(const QString& filePath, const std::function<QString(const Append& append)>& produce)
{
    const QByteArray target = QFile::encodeName(filePath);
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    QByteArray temporary = target + temporarySuffix + "XXXXXX";
    // Replaces the six X's in place: from here on `temporary` holds the real name that the rename
    // and the removal need.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return systemError("creating the temporary file");

    QString writeError;
    // Once a piece fails, later ones are refused unwritten, which keeps the first error. Usable
    // only during this call, since it refers to the local writeError.
    const Append append = [fd, &writeError](QByteArrayView piece) {
        if (!writeError.isEmpty())
            return false;
        if (!writeAll(fd, piece.data(), piece.size()))
            writeError = systemError("writing");
        return writeError.isEmpty();
    };
    QString failure = produce(append);
    if (!writeError.isEmpty())
        failure = writeError; // the system's reason says more than the producer's
    if (failure.isEmpty() && ::fsync(fd) != 0)
        failure = systemError("flushing to disk");
    // Closes even after a failure, to release the descriptor, but an earlier reason is kept.
    if (::close(fd) != 0 && failure.isEmpty())
        failure = systemError("closing");
    if (failure.isEmpty() && ::rename(temporary.constData(), target.constData()) != 0)
        failure = systemError("replacing the file");
    if (!failure.isEmpty()) {
        ::unlink(temporary.constData());
        return failure;
    }
    // The new content is in place. Some file systems cannot flush a folder; the rename has
    // happened either way, so that is not a failure of the save.
    flushFolder(folder);
    return {};
}

} // namespace AtomicFile
