#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How the engine reopens the folders of folder sources: bookmarks, access to the folder and
// a listing that proves the folder can be read now. The engine uses the file system through
// SystemFolderAccess; tests stand in a fake to reach the stale and refused cases that a
// path bookmark never produces.
class FolderAccess {
public:
    struct ResolvedFolder {
        QString path;
        bool isStale = false; // the bookmark still works but should be made again
    };

    virtual ~FolderAccess() = default;

    // The folder a bookmark names, or nothing when it cannot be resolved.
    virtual std::optional<ResolvedFolder> resolveBookmark(const QByteArray& bookmark) const = 0;
    // The folder a bookmark was made of, whether or not it can be resolved now: where the
    // source's photos were found. Empty when the bookmark names no folder.
    virtual QString bookmarkedFolder(const QByteArray& bookmark) const = 0;
    // A bookmark of the folder, or nothing when none can be made.
    virtual std::optional<QByteArray> makeBookmark(const QString& folderPath) const = 0;
    // Access may be refused; stopAccessing is called once for every access started.
    virtual bool startAccessing(const QString& folderPath) = 0;
    virtual void stopAccessing(const QString& folderPath) = 0;
    // True when the folder's entries can be listed now.
    virtual bool canList(const QString& folderPath) const = 0;
};

// The file system: bookmarks are folder paths, access is always granted, and a folder can
// be listed when it opens as a directory.
class SystemFolderAccess final : public FolderAccess {
public:
    std::optional<ResolvedFolder> resolveBookmark(const QByteArray& bookmark) const override;
    QString bookmarkedFolder(const QByteArray& bookmark) const override;
    std::optional<QByteArray> makeBookmark(const QString& folderPath) const override;
    bool startAccessing(const QString& folderPath) override;
    void stopAccessing(const QString& folderPath) override;
    bool canList(const QString& folderPath) const override;
};
