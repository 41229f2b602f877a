#include "platform/bookmarks/FolderBookmark.h"

#include <QFileInfo>

namespace FolderBookmark {

namespace {
bool isReadableFolder(const QFileInfo& info)
{
    // Listing a directory needs both read and search permission.
    return info.isAbsolute() && info.isDir() && info.isReadable() && info.isExecutable();
}
} // namespace

std::optional<QByteArray> create(const QString& folderPath)
{
    const QFileInfo info(folderPath);
    if (folderPath.isEmpty() || !info.isAbsolute() || !info.isDir())
        return std::nullopt;
    return folderPath.toUtf8();
}

std::optional<Resolved> resolve(const QByteArray& bookmark)
{
    const QString path = QString::fromUtf8(bookmark);
    // Bytes that are not valid UTF-8 would decode to a different path.
    if (path.isEmpty() || path.toUtf8() != bookmark || path.contains(QChar(0)))
        return std::nullopt;
    if (!isReadableFolder(QFileInfo(path)))
        return std::nullopt;
    return Resolved{path, false};
}

} // namespace FolderBookmark
