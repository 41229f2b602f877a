#include "engine/FolderAccess.h"

#include "platform/bookmarks/FolderBookmark.h"

#include <QFile>

#include <dirent.h>

std::optional<FolderAccess::ResolvedFolder> SystemFolderAccess::resolveBookmark(const QByteArray& bookmark) const
{
    const auto resolved = FolderBookmark::resolve(bookmark);
    if (!resolved)
        return std::nullopt;
    return ResolvedFolder{resolved->path, resolved->isStale};
}

QString SystemFolderAccess::bookmarkedFolder(const QByteArray& bookmark) const
{
    return FolderBookmark::path(bookmark).value_or(QString());
}

std::optional<QByteArray> SystemFolderAccess::makeBookmark(const QString& folderPath) const
{
    return FolderBookmark::create(folderPath);
}

bool SystemFolderAccess::startAccessing(const QString&)
{
    return true; // no sandbox: a readable folder needs nothing started
}

void SystemFolderAccess::stopAccessing(const QString&) {}

bool SystemFolderAccess::canList(const QString& folderPath) const
{
    // Opening the directory is what listing needs; reading every entry would cost time on
    // large folders at start-up and prove nothing more.
    DIR* dir = ::opendir(QFile::encodeName(folderPath).constData());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}
