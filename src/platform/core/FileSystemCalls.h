#pragma once

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>

// The file-system calls the Trash and exports make, each answering 0 or an errno value. They
// use the real calls; tests override one to fail as a full disk, a read-only folder or another
// drive would, which no test machine can be relied on to provide for real (and the root user
// ignores permission bits).
class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;

    virtual int lstat(const QByteArray& path, struct stat& info);
    virtual int stat(const QByteArray& path, struct stat& info);
    virtual int makeDirectory(const QByteArray& path, mode_t mode);
    // A new file for writing, or EEXIST when anything is at the path already.
    virtual int createExclusive(const QByteArray& path, int& fd, mode_t mode = 0600);
    // Every byte or an error; a write that makes no progress counts as a full disk.
    virtual int writeAll(int fd, const QByteArray& data);
    virtual int sync(int fd);
    virtual int close(int fd);
    // At most `limit` bytes of the file.
    virtual int read(const QByteArray& path, QByteArray& contents, qsizetype limit);
    // Never replaces anything: EEXIST when something is at `to`.
    virtual int renameNoReplace(const QByteArray& from, const QByteArray& to);
    virtual int remove(const QByteArray& path);

    // Makes the missing folders of an absolute path, as mkdir -p does: 0 once a folder (or a
    // link to one) is there.
    int makePath(const QByteArray& path);
};
