#include "library/duplicates/RemovalGuard.h"

#include "platform/async/WorkerPools.h"
#include "services/records/PhotoIdentifier.h"

#include <QCoroFuture>
#include <QDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <sys/stat.h>

#include <algorithm>

namespace RemovalGuard {

namespace {

// One check at a time: there is one removal at a time.
QThreadPool& checkPool()
{
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("removal-guard"), 1);
    return *pool;
}

struct FileIdentity {
    dev_t device;
    ino_t inode;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Follows links: two names of one file give the same identity.
std::optional<FileIdentity> identityOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

} // namespace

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

Check prepare(const QHash<QString, QList<QStringList>>& markedGroups, const PathResolver& resolve)
{
    // A group's unmarked members are the same for each of its marked photos: they are found
    // once per group (the lists of one group share their data), so a thousand marks in a
    // group of a thousand stay a thousand steps.
    QHash<const QString*, QStringList> keptOfGroup;
    const auto keptPaths = [&](const QStringList& members) -> const QStringList& {
        auto kept = keptOfGroup.constFind(members.constData());
        if (kept == keptOfGroup.cend()) {
            QStringList paths;
            for (const QString& member : members) {
                if (markedGroups.contains(member))
                    continue;
                if (const std::optional<QString> path = resolve(member))
                    paths.append(*path);
            }
            kept = keptOfGroup.insert(members.constData(), std::move(paths));
        }
        return *kept;
    };
    Check check;
    check.items.reserve(markedGroups.size());
    for (auto it = markedGroups.cbegin(); it != markedGroups.cend(); ++it) {
        Check::Item item{it.key(), resolve(it.key()), {}};
        for (const QStringList& members : it.value())
            item.keptPaths += keptPaths(members);
        check.items.append(std::move(item));
    }
    return check;
}

Plan decide(const Check& check)
{
    Plan plan;
    for (const Check::Item& item : check.items) {
        const std::optional<FileIdentity> marked = item.path ? identityOf(*item.path) : std::nullopt;
        const bool anotherCopyStays = marked && std::any_of(item.keptPaths.cbegin(), item.keptPaths.cend(),
                                                            [&](const QString& kept) {
                                                                const auto other = identityOf(kept);
                                                                return other && !(*other == *marked);
                                                            });
        (anotherCopyStays ? plan.toRemove : plan.leftOut).append(item.identifier);
    }
    plan.toRemove.sort();
    plan.leftOut.sort();
    return plan;
}

QCoro::Task<Plan> decideOffGuiThread(QHash<QString, QList<QStringList>> markedGroups, PathResolver resolve)
{
    QFuture<Plan> deciding = QtConcurrent::run(&checkPool(), [markedGroups = std::move(markedGroups), resolve] {
        return decide(prepare(markedGroups, resolve));
    });
    Plan plan = co_await deciding;
    co_return plan;
}

} // namespace RemovalGuard
