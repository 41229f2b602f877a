#pragma once

#include "engine/FullLibraryScanViewModel.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Keeps a removal from trashing the last real copy of a photo, or a photo that is no longer
// what the scan saw. One file can stand under two identifiers (a link to it, a folder added
// through a link, the library folder added as a source, a stale entry of a remounted drive),
// so a marked photo goes only when some group it is marked in keeps an unmarked member that
// exists on disk and is another file (device and inode, links followed), and both still hold
// what the scan recorded. The files are read just before the photo would move, while the
// engine's delete slot is held: no other deletion of this application can take the kept copy
// in between. A marked photo with no regular file at its path is let go: the Trash moves
// nothing else, and tells a photo deleted by hand, which then leaves the data, from one on a
// drive that is not connected, which stays.
namespace RemovalGuard {

using Criteria = FullLibraryScanViewModel::DuplicateMatchingCriteria;

// The file an identifier names, when it names one that can be checked. Called on a worker:
// it reads nothing but its captures.
using PathResolver = std::function<std::optional<QString>(const QString& identifier)>;

// "file:" paths as they stand (absolute only); library items below `photoLibraryFolder`,
// never outside it.
PathResolver pathResolver(const QString& photoLibraryFolder);

// A group a photo is marked in. The marked photos of one group share its member list.
struct MarkedGroup {
    Criteria criteria = Criteria::similarPhotos;
    QStringList members;
    friend bool operator==(const MarkedGroup&, const MarkedGroup&) = default;
};
// Every marked photo with the groups it is marked in.
using MarkedGroups = QHash<QString, QList<MarkedGroup>>;

// Why a marked photo stayed where it was.
enum class Reason {
    noOtherCopy, // no unmarked member of its groups is another file on disk
    changed,     // it, or every other copy that would stay, no longer holds what the scan saw
};

struct Tally {
    int noOtherCopy = 0;
    int changed = 0;
    friend bool operator==(const Tally&, const Tally&) = default;
};

// The decision for each marked photo, made when it is asked for. Whether a file still holds
// what the scan saw: for exact matches, and for library items (whose recorded date is not the
// file's), its size and its picture's hash; for the other criteria its size and modification
// time, which the scan recorded as the date of a folder photo.
class Check {
public:
    // Reads no file: `facts` are the scan's records of the photos, of which it keeps those
    // of the marked photos and their kept copies.
    Check(const MarkedGroups& marked, const PathResolver& resolve, const QHash<QString, ScannedAssetInfo>& facts);

    // The marked photos, in identifier order.
    const QStringList& identifiers() const { return m_identifiers; }
    // Reads the file system: why the photo must stay, or nothing when it may go now. Any
    // thread; calls are serialised.
    std::optional<Reason> refusal(const QString& identifier);
    // What the refusals so far came to.
    Tally tally() const;

private:
    struct Kept {
        QString identifier;
        QString path;
    };
    struct Group {
        Criteria criteria;
        QList<Kept> kept; // its unmarked members that name files
    };
    struct Item {
        std::optional<QString> path;
        std::vector<int> groups; // into m_groups
    };
    struct FileState;

    void keepFacts(const QHash<QString, ScannedAssetInfo>& facts, const QString& identifier);
    bool holdsWhatTheScanSaw(const QString& identifier, const QString& path, const FileState& state, Criteria criteria);
    std::optional<QString> pictureHash(const QString& path, const FileState& state);

    QHash<QString, ScannedAssetInfo> m_facts;
    QStringList m_identifiers;
    QHash<QString, Item> m_items;
    std::vector<Group> m_groups;

    mutable QMutex m_mutex;
    Tally m_tally;
    struct HashedFile;
    QHash<QString, std::shared_ptr<HashedFile>> m_hashes; // by path: a kept copy is read once
};

// Builds the check on a worker thread: a thousand marks in one group of a thousand take a
// while even to gather.
QCoro::Task<std::shared_ptr<Check>> prepareOffGuiThread(MarkedGroups marked, PathResolver resolve,
                                                        QHash<QString, ScannedAssetInfo> facts);

} // namespace RemovalGuard
