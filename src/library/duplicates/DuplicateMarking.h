#pragma once

#include "engine/FullLibraryScanViewModel.h"
#include "library/duplicates/RemovalGuard.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The Duplicates screen's marks: photos marked by hand per group, and what a removal would
// take, derived from the groups the engine gives now.
//
// A hand mark is kept under the criterion and group it was made in, and counts only while
// that group (under that criterion) still holds the photo: after a rescan, a rename or a
// similar group whose id changed, a stale mark no longer adds to the number, the bytes or
// the removal. Marks of another criterion still count while their group holds the photo.
class DuplicateMarking {
public:
    using Criteria = FullLibraryScanViewModel::DuplicateMatchingCriteria;
    using Group = FullLibraryScanViewModel::DuplicateGroup;
    // The engine's current groups for a criterion.
    using GroupSource = std::function<QList<Group>(Criteria)>;
    // A photo's stored size in bytes, when one is known.
    using SizeSource = std::function<std::optional<qint64>(const QString& identifier)>;

    void setMark(Criteria criteria, const QString& groupId, const QString& identifier, bool marked);
    // The hand marks stored for a group, stale ones included: a row shows only its own tiles.
    QSet<QString> manualSelection(Criteria criteria, const QString& groupId) const;
    bool hasEntry(Criteria criteria, const QString& groupId) const;
    // The criteria under which some photo is marked by hand: whose groups the marks read.
    QSet<Criteria> criteriaWithMarks() const;
    void clearManualSelections();
    // Replaces the old identifier by the new one in every stored set.
    void applyRename(QString oldIdentifier, QString newIdentifier);

    // Select-all of a row that shows `visibleCount` photos of its group: marks every shown
    // photo after the first unless all of them are marked, in which case it unmarks them.
    void toggleAllRemovable(Criteria criteria, const Group& group, int visibleCount);
    bool allRemovableMarked(Criteria criteria, const Group& group, int visibleCount) const;

    // What a removal would delete. With Auto Mark on: every photo after the first of every
    // current group. Otherwise every hand mark whose group still holds its photo.
    QSet<QString> markedIdentifiers(bool autoMark, Criteria current, const GroupSource& groups) const;
    // The bytes that removing the marked photos of the current groups would free; missing
    // or negative sizes add nothing and the sum stops at the largest 64-bit value.
    qint64 markedByteCount(bool autoMark, Criteria current, const QList<Group>& currentGroups,
                           const SizeSource& sizes) const;

    // For each marked photo, the groups it is marked in: where a removal looks for the
    // copy that stays.
    RemovalGuard::MarkedGroups markedGroups(bool autoMark, Criteria current, const GroupSource& groups) const;

private:
    struct Key {
        Criteria criteria;
        QString groupId;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, static_cast<int>(key.criteria), key.groupId);
        }
    };
    // Calls `visit` with each counting hand mark, its criterion and the members of its group.
    void forEachCountingMark(const GroupSource& groups,
                             const std::function<void(const QString&, Criteria, const QStringList&)>& visit) const;

    QHash<Key, QSet<QString>> m_manualSelections;
};

// Adds without overflow: the sum stops at the largest 64-bit value.
qint64 saturatingAdd(qint64 total, qint64 bytes);

// Photos that the detail sheet opened from the preview may step through.
QStringList previewSiblings(const std::optional<QString>& preview,
                            const QList<FullLibraryScanViewModel::DuplicateGroup>& groups);
