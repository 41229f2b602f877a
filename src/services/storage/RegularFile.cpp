/*
 * Opens a path as a raw descriptor, checks its type and hands it to a QFile, which closes it from
 * then on; until that handover, each failing step closes it here.
 */
#include "services/storage/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool RegularFile::openForReading(QFile& file, const QString& path, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Checked on what was opened, not on the path, which may be replaced in between.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // When fstat itself failed, the zeroed info is no folder, so the second text is given.
        const QString why = S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder, not a file")
                                                  : QStringLiteral("it is not a regular file");
        ::close(fd);
        return fail(why);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The descriptor changes owner only if this succeeds, hence the close on failure.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}
