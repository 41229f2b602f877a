/*
 * Turns the engine's people into display order, carrying what it learned about each name over to
 * the next call. One pass in list() counts the chips, applies the filter and collects a facts
 * entry per person; the kept rows are then sorted as pairs of number and position. Under the name
 * sort the number is a place handed out by collate(). Entries live in m_facts, while m_collated
 * and m_previousEntries hold bare pointers into it, so nothing may be erased from that map without
 * dropping those pointers too.
 */
#include "people/PeopleListing.h"

#include "engine/FullLibraryScanViewModel.h"

#include <algorithm>
#include <iterator>

int PeopleChipCounts::count(PeopleFilterOption option) const
{
    switch (option) {
    case PeopleFilterOption::all:
        return all;
    case PeopleFilterOption::named:
        return named;
    case PeopleFilterOption::unnamed:
        return unnamed;
    }
    return 0;
}

std::optional<int> PeopleListingResult::rank(qsizetype row) const
{
    // A place only means something when rows run by photo count, so the name sort yields nothing,
    // as does a row outside the list. Row 0 gives 1.
    if (sort != PeopleSortOption::mostPhotos || row < 0 || row >= order.size())
        return std::nullopt;
    return int(row + 1);
}

PeopleListing::PeopleListing(const QLocale& locale)
    : m_collator(locale)
{
}

PeopleListing::Entry& PeopleListing::factsOf(const QString& name)
{
    // try_emplace leaves an existing entry untouched, so the automatic-name check runs once per
    // distinct name for as long as the facts are kept.
    auto [at, inserted] = m_facts.try_emplace(name);
    if (inserted)
        at->second.automatic = FullLibraryScanViewModel::isAutomaticName(name);
    return *at;
}

void PeopleListing::collate(const std::vector<Entry*>& names)
{
    std::vector<NameFacts*> added;
    for (Entry* entry : names) {
        if (!entry->second.key) {
            entry->second.key = m_collator.sortKey(entry->first);
            added.push_back(&entry->second);
        }
    }
    // With no new key the order is unchanged, and the places from the earlier call still hold.
    if (added.empty())
        return;
    const auto before = [](const NameFacts* a, const NameFacts* b) { return a->key->compare(*b->key) < 0; };
    // Only the new keys are sorted; the merge relies on m_collated already being in the same
    // order.
    std::sort(added.begin(), added.end(), before);
    std::vector<NameFacts*> merged;
    merged.reserve(m_collated.size() + added.size());
    std::merge(m_collated.begin(), m_collated.end(), added.begin(), added.end(), std::back_inserter(merged), before);
    m_collated = std::move(merged);
    // Places are renumbered from the start because a new name can land ahead of old ones. Keys A,
    // A, B get 0, 0, 1.
    int place = 0;
    for (size_t i = 0; i < m_collated.size(); ++i) {
        if (i > 0 && m_collated[i - 1]->key->compare(*m_collated[i]->key) != 0)
            ++place;
        m_collated[i]->place = place;
    }
}

PeopleListingResult PeopleListing::list(const QList<PersonRecord>& people, const QHash<QUuid, int>& photoCounts,
                                        PeopleFilterOption filter, PeopleSortOption sort)
{
    PeopleListingResult result;
    result.people = people;
    result.sort = sort;
    result.chips.all = int(people.size());
    // Renamed people leave stale names behind; starting again past twice the names in use
    // bounds what is kept.
    if (m_facts.size() > size_t(2 * people.size() + 64)) {
        // For 10 people the limit is 84 entries. Clearing happens before this call takes any entry
        // pointers, and all four containers go together so none keeps a dangling one.
        m_facts.clear();
        m_collated.clear();
        m_previousPeople.clear();
        m_previousEntries.clear();
    }
    std::vector<Entry*> entries;
    entries.reserve(size_t(people.size()));

    std::vector<Entry*> shown;
    shown.reserve(size_t(people.size()));
    result.order.reserve(people.size());
    for (qsizetype i = 0; i < people.size(); ++i) {
        const QString& name = people[i].name;
        const bool sameText = i < m_previousPeople.size() && name.size() == m_previousPeople[i].name.size()
            && name.constData() == m_previousPeople[i].name.constData();
        Entry& entry = sameText ? *m_previousEntries[size_t(i)] : factsOf(name);
        entries.push_back(&entry);
        const bool automatic = entry.second.automatic;
        ++(automatic ? result.chips.unnamed : result.chips.named);
        // Under the named filter the inner comparison is false, so it matches the people whose
        // name is not automatic.
        if (filter == PeopleFilterOption::all || (filter == PeopleFilterOption::unnamed) == automatic) {
            result.order.append(i);
            shown.push_back(&entry);
        }
    }

    // Replaced only after the loop, which still compares against the old list. Both are set
    // together so that one index fits both.
    m_previousPeople = people;
    m_previousEntries = std::move(entries);

    // Sorting (sort value, position) pairs keeps equal values in the engine's order.
    std::vector<std::pair<qint64, qsizetype>> keyed;
    keyed.reserve(shown.size());
    if (sort == PeopleSortOption::mostPhotos) {
        // Negating puts the highest count first in an ascending sort: counts 3, 12, 12 become
        // (-3,0), (-12,1), (-12,2) and give the order 1, 2, 0.
        for (const qsizetype i : result.order)
            keyed.emplace_back(-qint64(photoCounts.value(people[i].id, 0)), i);
    } else {
        collate(shown);
        // shown and result.order run in parallel here, so the order may only be overwritten once
        // every pair is built.
        for (size_t row = 0; row < shown.size(); ++row)
            keyed.emplace_back(shown[row]->second.place, result.order[qsizetype(row)]);
    }
    std::sort(keyed.begin(), keyed.end());
    for (size_t row = 0; row < keyed.size(); ++row)
        result.order[qsizetype(row)] = keyed[row].second;
    return result;
}
