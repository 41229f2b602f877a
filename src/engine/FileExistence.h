#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Answers "does anything exist at this path?" for many paths at once, as stat() would (a
// symbolic link counts when its target exists). Paths are grouped by folder: a folder that
// holds many of them is read once instead of being asked once per file, which matters at
// start-up when every stored photo is checked; folders with few of them, and entries a
// listing cannot settle (links, unknown types), are asked one path at a time.
class FileExistence {
public:
    // One answer per path, in order.
    static std::vector<bool> check(const QStringList& paths);

    // A folder holding at least this many of the paths is read as a whole.
    static constexpr int listingThreshold = 8;
};
