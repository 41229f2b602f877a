#pragma once

#include "platform/core/FileSystemCalls.h"

#include <QHash>

#include <mutex>
#include <vector>

// The real file system, with the faults of drives no test machine can be relied on to have:
// a folder that reports another device (a mounted drive), calls that fail as a full disk, a
// read-only folder or a rename across devices would, and a disk that takes writes and keeps
// nothing. Used from workers while the test thread waits.
class FaultyFileSystem : public FileSystemCalls {
public:
    enum class Call { makeDirectory, createExclusive, write, rename };
    // `error` for every call of that kind on a path that starts with `under`; for a write,
    // the path of the file written. A write fault of -1 reports success and writes nothing.
    struct Fault {
        Call call;
        QByteArray under;
        int error;
    };

    QByteArray drive; // paths that start with it lie on a device of their own
    std::vector<Fault> faults;

    int lstat(const QByteArray& path, struct stat& info) override
    {
        return onDrive(path, FileSystemCalls::lstat(path, info), info);
    }
    int stat(const QByteArray& path, struct stat& info) override
    {
        return onDrive(path, FileSystemCalls::stat(path, info), info);
    }
    int makeDirectory(const QByteArray& path, mode_t mode) override
    {
        if (const int error = faultFor(Call::makeDirectory, path))
            return error;
        return FileSystemCalls::makeDirectory(path, mode);
    }
    int createExclusive(const QByteArray& path, int& fd, mode_t mode) override
    {
        if (const int error = faultFor(Call::createExclusive, path))
            return error;
        const int result = FileSystemCalls::createExclusive(path, fd, mode);
        if (result == 0) {
            std::lock_guard lock(m_mutex);
            m_open.insert(fd, path);
        }
        return result;
    }
    int writeAll(int fd, const QByteArray& data) override
    {
        QByteArray path;
        {
            std::lock_guard lock(m_mutex);
            path = m_open.value(fd);
        }
        const int error = faultFor(Call::write, path);
        if (error == -1)
            return 0;
        return error ? error : FileSystemCalls::writeAll(fd, data);
    }
    int close(int fd) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_open.remove(fd);
        }
        return FileSystemCalls::close(fd);
    }
    int renameNoReplace(const QByteArray& from, const QByteArray& to) override
    {
        if (const int error = faultFor(Call::rename, to))
            return error;
        return FileSystemCalls::renameNoReplace(from, to);
    }

private:
    int faultFor(Call call, const QByteArray& path) const
    {
        for (const Fault& fault : faults)
            if (fault.call == call && path.startsWith(fault.under))
                return fault.error;
        return 0;
    }

    int onDrive(const QByteArray& path, int result, struct stat& info) const
    {
        if (result == 0 && !drive.isEmpty() && (path == drive || path.startsWith(drive + '/')))
            info.st_dev = info.st_dev + 4242;
        return result;
    }

    std::mutex m_mutex;
    QHash<int, QByteArray> m_open;
};
