#pragma once

#include "platform/desktop/DesktopIntegration.h"

#include <memory>

class FileSystemCalls;

// Moves one regular file into the freedesktop Trash: the home Trash for a file on its device,
// else the Trash of the file's own drive. The restore record is complete on disk before the
// file moves, and the file moves only by a rename on its own device: never copied, never
// deleted. Every step is bounded, so a Trash that cannot take the file ends the move at once
// with the file where it was and the problem named. Blocks on the disk: call it on a worker.
class FreedesktopTrash {
public:
    // How many names a file may try in one Trash before the move gives up.
    static constexpr int nameAttempts = 1000;

    // The real file system, unless a test brings one that fails on purpose.
    explicit FreedesktopTrash(std::shared_ptr<FileSystemCalls> fileSystem = nullptr);

    // Any thread. A link to a regular file goes as the link itself, as file managers do.
    TrashResult moveToTrash(const QString& path) const;

private:
    std::shared_ptr<FileSystemCalls> m_fileSystem;
};
