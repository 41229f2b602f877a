#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Keeps a removal from trashing the last real copy of a photo. One file can stand under two
// identifiers (a link to it, a folder added through a link, the library folder added as a
// source, a stale entry of a remounted drive), so a marked photo goes only when some group
// it is marked in keeps an unmarked member that exists on disk and is another file (device
// and inode, links followed).
namespace RemovalGuard {

// The file an identifier names, when it names one that can be checked. Called on a worker:
// it reads nothing but its captures.
using PathResolver = std::function<std::optional<QString>(const QString& identifier)>;

// "file:" paths as they stand (absolute only); library items below `photoLibraryFolder`,
// never outside it.
PathResolver pathResolver(const QString& photoLibraryFolder);

// What the file check needs.
struct Check {
    struct Item {
        QString identifier;
        std::optional<QString> path;
        QStringList keptPaths; // the unmarked members of its groups that name files
    };
    QList<Item> items;
};

struct Plan {
    QStringList toRemove; // in identifier order
    QStringList leftOut;  // would have left no other copy behind
};

// `markedGroups` maps every marked photo to the member lists of the groups it is marked in.
Check prepare(const QHash<QString, QList<QStringList>>& markedGroups, const PathResolver& resolve);
// Reads the file system; any thread.
Plan decide(const Check& check);
// prepare() and decide() on a worker thread: a thousand marks in one group of a thousand
// take a while even to gather.
QCoro::Task<Plan> decideOffGuiThread(QHash<QString, QList<QStringList>> markedGroups, PathResolver resolve);

} // namespace RemovalGuard
