#pragma once

#include "people/PeopleOptions.h"
#include "people/PersonNameCollator.h"
#include "services/records/PersonRecord.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>
#include <unordered_map>
#include <vector>

// The numbers in the filter chips, always counted over every person whatever the filter.
struct PeopleChipCounts {
    int all = 0;
    int named = 0;
    int unnamed = 0;
    int count(PeopleFilterOption option) const;
    friend bool operator==(const PeopleChipCounts&, const PeopleChipCounts&) = default;
};

// The people on screen after one refresh: the engine's list as it was (shared, not copied)
// and the positions in it to show, in display order.
struct PeopleListingResult {
    QList<PersonRecord> people;
    QList<qsizetype> order;
    PeopleChipCounts chips;
    PeopleSortOption sort = PeopleSortOption::mostPhotos;

    qsizetype size() const { return order.size(); }
    bool isEmpty() const { return order.isEmpty(); }
    const PersonRecord& at(qsizetype row) const { return people.at(order.at(row)); }
    // 1-based place in the list while sorted by most photos; nothing under the name sort.
    std::optional<int> rank(qsizetype row) const;
};

// Turns the engine's people into the list the People screen shows: filtered by whether the
// name is still automatic, sorted stably (equal people keep the engine's order) by name or
// by photo count, most first (a person missing from the counts has 0).
//
// What it learns about each name (the automatic-name verdict, the collation key and the
// name's place among all names seen) is kept between refreshes, so a refresh sorts plain
// numbers and a renamed person costs one key and one merge.
class PeopleListing {
public:
    explicit PeopleListing(const QLocale& locale = QLocale());

    PeopleListingResult list(const QList<PersonRecord>& people, const QHash<QUuid, int>& photoCounts,
                             PeopleFilterOption filter, PeopleSortOption sort);

private:
    struct NameFacts {
        bool automatic = false;
        std::optional<QCollatorSortKey> key;
        int place = -1; // among m_collated; equal names share a place
    };

    using Facts = std::unordered_map<QString, NameFacts>; // node-based, so pointers stay valid
    using Entry = Facts::value_type;

    Entry& factsOf(const QString& name);
    // Gives every name in `names` a key and a place, keeping the places of the others in step.
    void collate(const std::vector<Entry*>& names);

    PersonNameCollator m_collator;
    Facts m_facts;
    std::vector<NameFacts*> m_collated; // names with a key, in collation order
    // The last list and each person's entry. Holding the list keeps its names' text alive,
    // so a name at the same place that still uses the same text buffer is the same name,
    // found without hashing it.
    QList<PersonRecord> m_previousPeople;
    std::vector<Entry*> m_previousEntries;
};
