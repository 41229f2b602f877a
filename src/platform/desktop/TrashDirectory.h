#pragma once

#include "platform/desktop/DesktopIntegration.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

class FileSystemCalls;

// A Trash ready to take a file: its "files" and "info" folders exist and lie on the file's
// device, so the file can move there by a rename.
struct TrashDirectory {
    QByteArray files;
    QByteArray info;
    // The folder a restore record's Path is relative to: empty for the home Trash, whose
    // records hold absolute paths, else the drive's top directory.
    QByteArray topDirectory;
};

struct TrashDirectoryLookup {
    std::optional<TrashDirectory> directory;
    TrashProblem problem = TrashProblem::none;
    QString detail; // why not, for the log
};

// The Trash for a file on `device` in the folder `folder` (a canonical path), made where it
// is missing: the home Trash when that lies on the file's device, else the drive's
// ".Trash/$uid" (only under a ".Trash" that is a real folder with the sticky bit) or
// ".Trash-$uid". Anything that is not a real folder where a Trash folder belongs means the
// drive has no usable Trash; nothing in the way is ever removed.
// What a failed write into a Trash folder means for the user: a full disk, a read-only Trash, or
// another failure.
TrashProblem trashWriteProblem(int error);

TrashDirectoryLookup findTrashDirectory(FileSystemCalls& fileSystem, const QByteArray& folder, dev_t device,
                                        const QByteArray& homeTrash);
