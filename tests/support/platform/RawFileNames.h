#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Files whose paths are given as bytes, as old cameras and network shares write them: a name
// in Latin-1 is not valid UTF-8, so no QString path can name it.
namespace RawFileNames {

// "café.jpg" as Latin-1 writes it.
inline const QByteArray latin1Cafe = QByteArray("caf\xE9.jpg");

// The bytes of `folder` followed by "/" and `name`.
inline QByteArray join(const QString& folder, const QByteArray& name)
{
    return QFile::encodeName(folder) + '/' + name;
}

// Creates the file holding `contents`; false when it cannot be written.
inline bool createFile(const QByteArray& path, const QByteArray& contents = {})
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
    return ::close(fd) == 0 && written;
}

inline bool createFolder(const QByteArray& path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

} // namespace RawFileNames
