#pragma once

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Which folder sources, and which photos, are out of reach now, and why, for the screens to
// say: a folder that cannot be opened, or the empty mount point of a drive that is unplugged.
// Out of reach is never gone: the photos stay, and the words say so.
namespace SourceConnection {

enum class Absence {
    unreachable,       // the folder cannot be resolved, opened or listed
    driveNotConnected, // a walk found a drive mounted there; now the folder is an empty one
};

// Whether a folder is a mount point now (its device differs from its parent folder's).
using MountTest = std::function<bool(const QString& folder)>;

// A folder that opens, yet is where a walk found a drive mounted, no drive is mounted there
// now and it shows nothing (hidden entries aside, which the walk skips too).
bool isUnpluggedDriveFolder(const QString& folder, const QSet<QString>& rememberedMountPoints,
                            const MountTest& isMountPoint);

// The innermost remembered mount point that holds `path` and has no drive mounted now.
std::optional<QString> unpluggedDriveHolding(const QString& path, const QSet<QString>& rememberedMountPoints,
                                             const MountTest& isMountPoint);

// "“Drive” is not connected", for the sentences about a photo out of reach.
QString notConnected(const QString& name);

} // namespace SourceConnection
