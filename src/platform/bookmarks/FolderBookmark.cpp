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

std::optional<QString> path(const QByteArray& bookmark)
{
    const QString path = QString::fromUtf8(bookmark);
    // Bytes that are not valid UTF-8 would decode to a different path.
    if (path.isEmpty() || path.toUtf8() != bookmark || path.contains(QChar(0)) || !QFileInfo(path).isAbsolute())
        return std::nullopt;
    return path;
}

std::optional<Resolved> resolve(const QByteArray& bookmark)
{
    const std::optional<QString> named = path(bookmark);
    if (!named || !isReadableFolder(QFileInfo(*named)))
        return std::nullopt;
    return Resolved{*named, false};
}

} // namespace FolderBookmark
