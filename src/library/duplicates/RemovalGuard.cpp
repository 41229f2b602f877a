#include "library/duplicates/RemovalGuard.h"

#include "engine/PhotoFingerprint.h"
#include "platform/async/WorkerPools.h"
#include "services/records/PhotoIdentifier.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent>

#include <sys/stat.h>

namespace RemovalGuard {

namespace {

// One check at a time: there is one removal at a time.
QThreadPool& checkPool()
{
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("removal-guard"), 1);
    return *pool;
}

bool byPicture(Criteria criteria, const QString& identifier)
{
    return criteria == Criteria::exactMatch || PhotoIdentifier::kind(identifier) != PhotoIdentifier::Kind::File;
}

} // namespace

// Links followed: two names of one file give the same device and inode.
struct Check::FileState {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;

    bool sameFile(const FileState& other) const { return device == other.device && inode == other.inode; }
    bool sameState(const FileState& other) const
    {
        return sameFile(other) && size == other.size && modified.tv_sec == other.modified.tv_sec
            && modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec
            && changed.tv_nsec == other.changed.tv_nsec;
    }

    static std::optional<FileState> of(const QString& path)
    {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            return std::nullopt;
        return FileState{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    }
};

// A picture hash and the state of the file it was read from.
struct Check::HashedFile {
    FileState state;
    std::optional<QString> hash;
};

PathResolver pathResolver(const QString& photoLibraryFolder)
{
    const QString root = QDir::cleanPath(photoLibraryFolder);
    return [root](const QString& identifier) -> std::optional<QString> {
        const QString rest = PhotoIdentifier::rest(identifier);
        switch (PhotoIdentifier::kind(identifier)) {
        case PhotoIdentifier::Kind::File:
            if (QDir::isAbsolutePath(rest))
                return rest;
            break;
        case PhotoIdentifier::Kind::Photos: {
            if (root.isEmpty() || rest.isEmpty() || QDir::isAbsolutePath(rest))
                break;
            const QString path = QDir::cleanPath(root + u'/' + rest);
            if (path.startsWith(root + u'/'))
                return path;
            break;
        }
        case PhotoIdentifier::Kind::None:
            break;
        }
        return std::nullopt;
    };
}

Check::Check(const MarkedGroups& marked, const PathResolver& resolve, const QHash<QString, ScannedAssetInfo>& facts)
{
    // A group's unmarked members are the same for each of its marked photos: they are found
    // once per group (the lists of one group share their data), so a thousand marks in a
    // group of a thousand stay a thousand steps.
    QHash<std::pair<const QString*, int>, int> groupOf;
    m_identifiers.reserve(marked.size());
    m_items.reserve(marked.size());
    for (auto it = marked.cbegin(); it != marked.cend(); ++it) {
        Item item{resolve(it.key()), {}};
        for (const MarkedGroup& markedGroup : it.value()) {
            const std::pair key{markedGroup.members.constData(), int(markedGroup.criteria)};
            auto index = groupOf.constFind(key);
            if (index == groupOf.cend()) {
                Group group{markedGroup.criteria, {}};
                for (const QString& member : markedGroup.members) {
                    if (marked.contains(member))
                        continue;
                    if (std::optional<QString> path = resolve(member)) {
                        group.kept.append({member, std::move(*path)});
                        keepFacts(facts, member);
                    }
                }
                m_groups.push_back(std::move(group));
                index = groupOf.insert(key, int(m_groups.size()) - 1);
            }
            item.groups.push_back(*index);
        }
        keepFacts(facts, it.key());
        m_identifiers.append(it.key());
        m_items.insert(it.key(), std::move(item));
    }
    m_identifiers.sort();
}

void Check::keepFacts(const QHash<QString, ScannedAssetInfo>& facts, const QString& identifier)
{
    if (const auto found = facts.constFind(identifier); found != facts.cend())
        m_facts.insert(identifier, *found);
}

std::optional<Reason> Check::refusal(const QString& identifier)
{
    QMutexLocker lock(&m_mutex);
    const auto decide = [&]() -> std::optional<Reason> {
        const auto item = m_items.constFind(identifier);
        if (item == m_items.cend() || !item->path)
            return Reason::noOtherCopy;
        // No regular file to keep a copy of: the Trash's own checks say what became of it.
        const std::optional<FileState> marked = FileState::of(*item->path);
        if (!marked)
            return std::nullopt;
        // Having no other copy is the reason given first: it holds whatever the files hold.
        bool anotherFile = false;
        for (int index : item->groups) {
            const Group& group = m_groups[std::size_t(index)];
            std::optional<bool> markedHolds; // read once the group has another file
            for (const Kept& kept : group.kept) {
                const std::optional<FileState> other = FileState::of(kept.path);
                if (!other || other->sameFile(*marked))
                    continue;
                anotherFile = true;
                if (!markedHolds)
                    markedHolds = holdsWhatTheScanSaw(identifier, *item->path, *marked, group.criteria);
                if (!*markedHolds)
                    break;
                if (holdsWhatTheScanSaw(kept.identifier, kept.path, *other, group.criteria))
                    return std::nullopt;
            }
        }
        return anotherFile ? Reason::changed : Reason::noOtherCopy;
    };
    const std::optional<Reason> reason = decide();
    if (reason)
        ++(*reason == Reason::changed ? m_tally.changed : m_tally.noOtherCopy);
    return reason;
}

Tally Check::tally() const
{
    QMutexLocker lock(&m_mutex);
    return m_tally;
}

bool Check::holdsWhatTheScanSaw(const QString& identifier, const QString& path, const FileState& state,
                                Criteria criteria)
{
    const auto facts = m_facts.constFind(identifier);
    if (facts == m_facts.cend())
        return false;
    if (facts->fileSizeBytes && *facts->fileSizeBytes != qint64(state.size))
        return false;
    // A folder photo's recorded date is its file's modification time as the scan read it.
    if (!byPicture(criteria, identifier) && facts->captureDate)
        return Date::fromDateTime(QFileInfo(path).lastModified()) == *facts->captureDate;
    return facts->duplicateHash && pictureHash(path, state) == facts->duplicateHash;
}

std::optional<QString> Check::pictureHash(const QString& path, const FileState& state)
{
    std::shared_ptr<HashedFile>& known = m_hashes[path];
    if (!known || !known->state.sameState(state))
        known = std::make_shared<HashedFile>(HashedFile{state, currentDuplicateHash(path)});
    return known->hash;
}

QCoro::Task<std::shared_ptr<Check>> prepareOffGuiThread(MarkedGroups marked, PathResolver resolve,
                                                        QHash<QString, ScannedAssetInfo> facts)
{
    QFuture<std::shared_ptr<Check>> preparing =
        QtConcurrent::run(&checkPool(), [marked = std::move(marked), resolve, facts = std::move(facts)]() mutable {
            // The snapshot goes here, before the result is handed back: held any longer, the
            // engine's next change would find every photo's record shared and copy them all
            // on the GUI thread.
            const QHash<QString, ScannedAssetInfo> snapshot = std::exchange(facts, {});
            return std::make_shared<Check>(marked, resolve, snapshot);
        });
    std::shared_ptr<Check> check = co_await preparing;
    co_return check;
}

} // namespace RemovalGuard
