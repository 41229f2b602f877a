/*
 * Wraps the POSIX file calls so that a failure comes back as a returned errno value. A new file
 * goes through createExclusive(), writeAll(), sync() and close() on one descriptor, which the
 * caller owns until it is closed. makePath() works through the virtual makeDirectory() and stat(),
 * so overriding those changes its outcome too.
 */
#include "platform/core/FileSystemCalls.h"

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

int result(int returned)
{
    // errno is read after a failure only, as a successful call may leave an old value in it.
    return returned == 0 ? 0 : errno;
}

} // namespace

int FileSystemCalls::lstat(const QByteArray& path, struct stat& info)
{
    return result(::lstat(path.constData(), &info));
}

int FileSystemCalls::stat(const QByteArray& path, struct stat& info)
{
    return result(::stat(path.constData(), &info));
}

int FileSystemCalls::makeDirectory(const QByteArray& path, mode_t mode)
{
    return result(::mkdir(path.constData(), mode));
}

int FileSystemCalls::createExclusive(const QByteArray& path, int& fd, mode_t mode)
{
    // O_EXCL makes the check and the creation one step, so two callers cannot both get the same
    // name.
    fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    return fd < 0 ? errno : 0;
}

int FileSystemCalls::writeAll(int fd, const QByteArray& data)
{
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, std::size_t(left));
        // A signal came before any byte was written: the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return ENOSPC;
        next += written;
        left -= written;
    }
    return 0;
}

int FileSystemCalls::sync(int fd)
{
    return result(::fsync(fd));
}

int FileSystemCalls::close(int fd)
{
    return result(::close(fd));
}

int FileSystemCalls::read(const QByteArray& path, QByteArray& contents, qsizetype limit)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The whole limit is allocated up front and trimmed at the end, so a generous limit costs
    // memory. A longer file is cut without an error.
    contents.resize(limit);
    qsizetype got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, contents.data() + got, std::size_t(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first, because close() may overwrite errno.
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (n == 0)
            break;
        got += n;
    }
    contents.resize(got);
    ::close(fd);
    return 0;
}

int FileSystemCalls::renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: the name was checked free just before, and the Trash's
    // info file reserves it against every other implementation that follows the convention.
    struct stat info {};
    if (::lstat(to.constData(), &info) == 0)
        return EEXIST;
    return result(::rename(from.constData(), to.constData()));
}

int FileSystemCalls::remove(const QByteArray& path)
{
    return result(::unlink(path.constData()));
}

int FileSystemCalls::makePath(const QByteArray& path)
{
    // The search starts at 1 to skip the root slash: "/a/b" makes "/a", then "/a/b" once no slash
    // is left.
    for (qsizetype slash = path.indexOf('/', 1);; slash = path.indexOf('/', slash + 1)) {
        const QByteArray prefix = slash < 0 ? path : path.left(slash);
        const int made = makeDirectory(prefix, 0777);
        // EEXIST also comes back for a plain file of that name, so the check after the loop
        // decides.
        if (made != 0 && made != EEXIST)
            return made;
        if (slash < 0)
            break;
    }
    struct stat info {};
    if (const int error = stat(path, info))
        return error;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}
