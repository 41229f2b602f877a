#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Bookmarks let the application reopen a folder the user chose at a later launch. The
// desktop has no sandbox, so a bookmark is simply the folder's absolute path as UTF-8
// bytes: it never goes stale, and resolving it only checks that the folder can still be
// read. Folder sources and the default export location both store them.
namespace FolderBookmark {

struct Resolved {
    QString path;
    bool isStale = false; // never set here; kept so callers handle renewal in one place
};

// A bookmark of an existing folder given by an absolute path; nothing for anything else.
std::optional<QByteArray> create(const QString& folderPath);

// The absolute path a bookmark names, whether or not a folder is there now; nothing for
// bytes that are not an absolute path.
std::optional<QString> path(const QByteArray& bookmark);

// The folder a bookmark names while it is still a readable directory; nothing otherwise
// (missing folder, unmounted volume, no permission, bytes that are not an absolute path).
std::optional<Resolved> resolve(const QByteArray& bookmark);

} // namespace FolderBookmark
