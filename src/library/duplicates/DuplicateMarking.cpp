/*
 * Stores hand marks in one hash, from criterion and group id to a set of identifiers, and works
 * out from it what a removal would take. Writers change only the hash. Readers compare it with
 * groups handed in or fetched at that moment, so a mark whose photo has left its group stays
 * stored without effect. With Auto Mark on, the removal queries ignore the hash and take position
 * 1 onwards of each current group, which makes position 0 the copy that stays. The free functions
 * cap the byte sum and pick the photos beside a preview.
 */
#include "library/duplicates/DuplicateMarking.h"

#include <limits>

void DuplicateMarking::setMark(Criteria criteria, const QString& groupId, const QString& identifier, bool marked)
{
    // An emptied set stays: the group keeps an entry that marks nothing.
    QSet<QString>& set = m_manualSelections[Key{criteria, groupId}];
    if (marked)
        set.insert(identifier);
    else
        set.remove(identifier);
}

// An unknown group gives an empty set and, unlike the lookup in setMark, adds no entry.
QSet<QString> DuplicateMarking::manualSelection(Criteria criteria, const QString& groupId) const
{
    return m_manualSelections.value(Key{criteria, groupId});
}

// Also true for an entry whose last mark was taken off, since setMark keeps the emptied set.
bool DuplicateMarking::hasEntry(Criteria criteria, const QString& groupId) const
{
    return m_manualSelections.contains(Key{criteria, groupId});
}

QSet<DuplicateMarking::Criteria> DuplicateMarking::criteriaWithMarks() const
{
    QSet<Criteria> criteria;
    for (auto it = m_manualSelections.cbegin(); it != m_manualSelections.cend(); ++it) {
        // Emptied sets are passed over, so unmarking the last photo of a criterion also ends the
        // need to fetch its groups.
        if (!it->isEmpty())
            criteria.insert(it.key().criteria);
    }
    return criteria;
}

void DuplicateMarking::clearManualSelections()
{
    m_manualSelections.clear();
}

void DuplicateMarking::applyRename(QString oldIdentifier, QString newIdentifier)
{
    for (auto it = m_manualSelections.begin(); it != m_manualSelections.end(); ++it) {
        // remove() tells whether the old name was there, so only sets that held it gain the new
        // one. The group ids in the keys stay as they are.
        if (it->remove(oldIdentifier))
            it->insert(newIdentifier);
    }
}

void DuplicateMarking::toggleAllRemovable(Criteria criteria, const Group& group, int visibleCount)
{
    // Decided once before the loop, as each setMark changes the answer. With 8 of 20 photos shown
    // and 3 marked, the first call marks positions 1 to 7 and the next unmarks them; positions 8
    // to 19 are never touched.
    const bool marked = !allRemovableMarked(criteria, group, visibleCount);
    const QStringList shown = group.identifiers.mid(0, qMax(0, visibleCount));
    for (qsizetype i = 1; i < shown.size(); ++i)
        setMark(criteria, group.id, shown[i], marked);
}

bool DuplicateMarking::allRemovableMarked(Criteria criteria, const Group& group, int visibleCount) const
{
    const QStringList shown = group.identifiers.mid(0, qMax(0, visibleCount));
    // With one photo or none there is nothing after the first, and the loop below would otherwise
    // report that all are marked.
    if (shown.size() < 2)
        return false;
    const auto entry = m_manualSelections.constFind(Key{criteria, group.id});
    if (entry == m_manualSelections.cend())
        return false;
    for (qsizetype i = 1; i < shown.size(); ++i) {
        if (!entry->contains(shown[i]))
            return false;
    }
    return true;
}

void DuplicateMarking::forEachCountingMark(
    const GroupSource& groups, const std::function<void(const QString&, Criteria, const QStringList&)>& visit) const
{
    // The groups that hold marks, by criterion: each criterion's groups are asked for once and
    // only those are kept.
    QHash<Criteria, QHash<QString, const QSet<QString>*>> marksByGroup;
    // The inner hash points into m_manualSelections, so neither `groups` nor `visit` may change
    // the marks while this runs.
    for (auto it = m_manualSelections.cbegin(); it != m_manualSelections.cend(); ++it) {
        if (!it->isEmpty())
            marksByGroup[it.key().criteria].insert(it.key().groupId, &*it);
    }
    for (auto criteria = marksByGroup.cbegin(); criteria != marksByGroup.cend(); ++criteria) {
        for (const Group& group : groups(criteria.key())) {
            // A group without marks yields a null pointer here and is skipped.
            const QSet<QString>* marks = criteria->value(group.id);
            if (!marks)
                continue;
            // Through the members, so a group of thousands with thousands of marks stays linear.
            for (const QString& identifier : group.identifiers) {
                if (marks->contains(identifier))
                    visit(identifier, criteria.key(), group.identifiers);
            }
        }
    }
}

// The set counts a photo once even if it is marked in several groups or under several criteria.
QSet<QString> DuplicateMarking::markedIdentifiers(bool autoMark, Criteria current, const GroupSource& groups) const
{
    QSet<QString> marked;
    if (autoMark) {
        for (const Group& group : groups(current)) {
            for (qsizetype i = 1; i < group.identifiers.size(); ++i)
                marked.insert(group.identifiers[i]);
        }
        return marked;
    }
    forEachCountingMark(groups, [&](const QString& identifier, Criteria, const QStringList&) { marked.insert(identifier); });
    return marked;
}

qint64 DuplicateMarking::markedByteCount(bool autoMark, Criteria current, const QList<Group>& currentGroups,
                                         const SizeSource& sizes) const
{
    qint64 total = 0;
    const auto add = [&](const QString& identifier) {
        if (const std::optional<qint64> size = sizes(identifier))
            total = saturatingAdd(total, *size);
    };
    for (const Group& group : currentGroups) {
        if (autoMark) {
            for (qsizetype i = 1; i < group.identifiers.size(); ++i)
                add(group.identifiers[i]);
            continue;
        }
        const auto entry = m_manualSelections.constFind(Key{current, group.id});
        if (entry == m_manualSelections.cend())
            continue;
        // In group order, and only the photos the group still holds.
        for (const QString& identifier : group.identifiers) {
            if (entry->contains(identifier))
                add(identifier);
        }
    }
    return total;
}

// Unlike markedIdentifiers, keeps one entry per group: a photo marked in two groups gets two
// member lists under its identifier.
RemovalGuard::MarkedGroups DuplicateMarking::markedGroups(bool autoMark, Criteria current,
                                                          const GroupSource& groups) const
{
    RemovalGuard::MarkedGroups result;
    if (autoMark) {
        for (const Group& group : groups(current)) {
            for (qsizetype i = 1; i < group.identifiers.size(); ++i)
                result[group.identifiers[i]].append({current, group.identifiers});
        }
        return result;
    }
    forEachCountingMark(groups, [&](const QString& identifier, Criteria criteria, const QStringList& members) {
        result[identifier].append({criteria, members});
    });
    return result;
}

qint64 saturatingAdd(qint64 total, qint64 bytes)
{
    if (bytes <= 0)
        return total;
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    // Compares before adding, because signed overflow is undefined. With `total` 5 below the
    // maximum and `bytes` 10, `most - bytes` is smaller than `total`, so the result is the
    // maximum.
    return total > most - bytes ? most : total + bytes;
}

// The first group in list order that holds the preview wins. A preview found in no group is
// returned alone, and no preview gives an empty list.
QStringList previewSiblings(const std::optional<QString>& preview,
                            const QList<FullLibraryScanViewModel::DuplicateGroup>& groups)
{
    if (!preview)
        return {};
    for (const auto& group : groups) {
        if (group.identifiers.contains(*preview))
            return group.identifiers;
    }
    return QStringList(*preview);
}
