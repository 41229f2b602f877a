#pragma once

#include <QtGlobal>

#include <cerrno>

#include <unistd.h>

// Writes every byte to a file descriptor, going on after short writes and interruptions.
// False on any other error, with errno telling why.
inline bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}
