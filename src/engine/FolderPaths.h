#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// Path tests shared by the engine's source operations. Paths are compared as stored, never
// normalised, since photo identifiers keep the path exactly as the folder walk gave it.
namespace FolderPaths {

// True when `path` lies below `folder` (the folder itself does not count).
inline bool isInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    if (folder.endsWith(u'/'))
        return path.size() > folder.size() && path.startsWith(folder);
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path.at(folder.size()) == u'/';
}

// The name a folder source takes: the folder's last path component.
inline QString lastComponent(const QString& folder)
{
    return QFileInfo(QDir::cleanPath(folder)).fileName();
}

} // namespace FolderPaths
