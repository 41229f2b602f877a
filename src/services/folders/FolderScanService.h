#pragma once

#include "platform/async/CancellationToken.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class FolderChooser;

// The image files below a folder, and how many it had to leave out because their names, or
// their folders' names, are not valid UTF-8: a path held as text could not name them.
struct ImageFileListing {
    QStringList files;
    int unreadableNames = 0;
    // The folder itself and every folder below it with an image at any depth, as absolute
    // paths without a trailing "/"; empty when no image was found.
    QSet<QString> foldersWithImages;
    // Those of them that are mount points: their device differs from their parent folder's.
    QSet<QString> mountPoints;
};

// The two file-system jobs behind folder sources: letting the user pick a folder, and listing
// the image files below one. Holds no state; findImageFiles() may run on any thread.
class FolderScanService {
public:
    // The device a folder is on, as stat() gives it; nothing when it cannot be asked. Tests
    // stand in their own to make a mount point without mounting anything.
    using DeviceQuery = std::function<std::optional<quint64>(const QString& folder)>;

    // Over the file system's devices when none is given.
    explicit FolderScanService(DeviceQuery deviceOf = {});

    // Lower-case extensions of the files that count as images.
    static const QSet<QString>& imageExtensions();
    // Folder names never entered, compared with exact case.
    static const QSet<QString>& skippedFolderNames();
    // Lower-case extensions of package folders never entered.
    static const QSet<QString>& skippedPackageExtensions();

    // Asks the user for a folder to scan, starting at `startingAt` when given. The chosen
    // folder's absolute path, or nothing when the user cancelled.
    QCoro::Task<std::optional<QString>> chooseFolder(FolderChooser& chooser,
                                                     std::optional<QString> startingAt = std::nullopt) const;

    // Absolute paths of the image files at any depth below `folder`, in the order the file
    // system lists them. Hidden entries (a leading full stop), skipped folders and packages
    // are not entered; symbolic links to folders are never followed (they can loop), and only
    // regular files, or links to regular files, are listed (a FIFO would block a decoder).
    // Files and folders whose names are not valid UTF-8 are left out, with a debug line each.
    // Unreadable folders are passed over; a folder that cannot be opened gives an empty list.
    // Once `stop` is cancelled no further folder is entered and the files found so far are
    // returned. Blocks: run it off the GUI thread.
    QStringList findImageFiles(const QString& folder, const CancellationToken& stop = {}) const;
    // findImageFiles(), with the count of what it had to leave out. Only what would have been
    // listed counts: image files, and folders that would have been entered.
    ImageFileListing listImageFiles(const QString& folder, const CancellationToken& stop = {}) const;

    // Whether a drive is mounted at the folder now: its device differs from its parent's.
    // False when either cannot be asked, and for the root.
    bool isMountPoint(const QString& folder) const;

private:
    // Fills in the folders with images, from those holding one directly, and their mount points.
    void findMountPoints(const QString& root, const QStringList& holdingImages, ImageFileListing& listing) const;

    DeviceQuery m_deviceOf;
};
