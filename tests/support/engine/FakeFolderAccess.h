#pragma once

#include "engine/FolderAccess.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// Folder access on the real file system, with the failures a test asks for: bookmarks that
// no longer resolve or resolve as stale, folders whose access is refused or that cannot be
// listed, and folders no bookmark can be made of. Records access started and stopped.
class FakeFolderAccess final : public FolderAccess {
public:
    QSet<QByteArray> unresolvable;
    QSet<QByteArray> stale;
    QSet<QString> refused;
    QSet<QString> unlistable;
    QSet<QString> unbookmarkable;
    QStringList started;
    QStringList stopped;
    mutable int bookmarksMade = 0;

    std::optional<ResolvedFolder> resolveBookmark(const QByteArray& bookmark) const override
    {
        if (unresolvable.contains(bookmark))
            return std::nullopt;
        auto resolved = m_system.resolveBookmark(bookmark.startsWith("fresh:") ? bookmark.mid(6) : bookmark);
        if (resolved)
            resolved->isStale = stale.contains(bookmark);
        return resolved;
    }
    QString bookmarkedFolder(const QByteArray& bookmark) const override
    {
        return m_system.bookmarkedFolder(bookmark.startsWith("fresh:") ? bookmark.mid(6) : bookmark);
    }
    std::optional<QByteArray> makeBookmark(const QString& folderPath) const override
    {
        if (unbookmarkable.contains(folderPath))
            return std::nullopt;
        ++bookmarksMade;
        // Marked, so a test can tell a fresh bookmark from the one it stored.
        return QByteArray("fresh:") + folderPath.toUtf8();
    }
    bool startAccessing(const QString& folderPath) override
    {
        if (refused.contains(folderPath))
            return false;
        started.append(folderPath);
        return true;
    }
    void stopAccessing(const QString& folderPath) override { stopped.append(folderPath); }
    bool canList(const QString& folderPath) const override
    {
        return !unlistable.contains(folderPath) && m_system.canList(folderPath);
    }

private:
    SystemFolderAccess m_system;
};
