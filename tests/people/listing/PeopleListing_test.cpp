/*
 * Checks how a list of people and a table of photo counts turn into filtered, sorted rows and chip
 * counts. A result holds positions into the input list, so the order can be checked by index even
 * where names are equal. The chips are counted over the whole input, whichever filter is on. Some
 * tests call one listing object twice, because the second result has to follow the new input and
 * not the earlier call.
 */
#include "people/PeopleListing.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

PersonRecord person(const QString& name)
{
    PersonRecord record;
    // A fresh id per record keeps people with equal names apart, and photo counts are looked up by
    // this id.
    record.id = QUuid::createUuid();
    record.name = name;
    return record;
}

QList<PersonRecord> peopleNamed(const QStringList& names)
{
    QList<PersonRecord> people;
    for (const QString& name : names)
        people.append(person(name));
    return people;
}

QStringList namesOf(const PeopleListingResult& result)
{
    QStringList names;
    for (qsizetype row = 0; row < result.size(); ++row)
        names << result.at(row).name;
    return names;
}

// Which of the people, by their place in the input, are shown and in what order.
QList<qsizetype> orderOf(const PeopleListingResult& result)
{
    return result.order;
}

} // namespace

TEST(PeopleListingTest, NoPeopleGivesEmptyListsAndZeroChips)
{
    PeopleListing listing;
    for (PeopleFilterOption filter : allPeopleFilterOptions()) {
        for (PeopleSortOption sort : allPeopleSortOptions()) {
            const PeopleListingResult result = listing.list({}, {}, filter, sort);
            EXPECT_TRUE(result.isEmpty());
            EXPECT_EQ(result.chips, (PeopleChipCounts{0, 0, 0}));
        }
    }
}

TEST(PeopleListingTest, FiltersByTheAutomaticNameRuleAndChipsIgnoreTheFilter)
{
    // Of these seven, the two at 0 and 6 are automatic: "Person", one space and a number. A small
    // p, a trailing space, a missing number or a letter after the digits makes the others count as
    // named.
    const QList<PersonRecord> people = peopleNamed(
        {"Person 7", "person 7", "Person 7 ", "Person", "Person 7a", "Anna", "Person 12"});
    PeopleListing listing;
    const struct {
        PeopleFilterOption filter;
        QList<qsizetype> shown;
    } cases[] = {
        {PeopleFilterOption::all, {0, 1, 2, 3, 4, 5, 6}},
        {PeopleFilterOption::named, {1, 2, 3, 4, 5}},
        {PeopleFilterOption::unnamed, {0, 6}},
    };
    for (const auto& c : cases) {
        // No counts are passed, so the people tie under mostPhotos and stay in input order, which
        // lets the expected lists be plain ascending positions.
        const PeopleListingResult result = listing.list(people, {}, c.filter, PeopleSortOption::mostPhotos);
        EXPECT_EQ(orderOf(result), c.shown) << rawValue(c.filter).toStdString();
        EXPECT_EQ(result.chips, (PeopleChipCounts{7, 5, 2}));
        EXPECT_EQ(result.chips.count(c.filter), c.shown.size());
    }
}

TEST(PeopleListingTest, NamedFilterWithOnlyAutomaticNamesIsEmptyButKeepsCounts)
{
    PeopleListing listing;
    const PeopleListingResult result =
        listing.list(peopleNamed({"Person 1", "Person 2"}), {}, PeopleFilterOption::named, PeopleSortOption::name);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(result.chips, (PeopleChipCounts{2, 0, 2}));
}

TEST(PeopleListingTest, MostPhotosSortsDescendingMissingCountsLastTiesInEngineOrder)
{
    const QList<PersonRecord> people = peopleNamed({"A", "B", "C", "D", "E"});
    // C has no entry. The order is B with 5, then A and D tied at 2 in input order, then E with 1,
    // and C last.
    const QHash<QUuid, int> counts{{people[0].id, 2}, {people[1].id, 5}, {people[3].id, 2}, {people[4].id, 1}};
    PeopleListing listing;
    const PeopleListingResult result = listing.list(people, counts, PeopleFilterOption::all, PeopleSortOption::mostPhotos);
    EXPECT_EQ(namesOf(result), (QStringList{"B", "A", "D", "E", "C"}));
    // The same input gives the same order again.
    EXPECT_EQ(namesOf(listing.list(people, counts, PeopleFilterOption::all, PeopleSortOption::mostPhotos)),
              namesOf(result));
}

TEST(PeopleListingTest, RanksOnlyUnderTheMostPhotosSort)
{
    const QList<PersonRecord> people = peopleNamed({"A", "B", "C", "D"});
    PeopleListing listing;
    const PeopleListingResult byCount = listing.list(people, {}, PeopleFilterOption::all, PeopleSortOption::mostPhotos);
    // All four tie without counts, yet the ranks still run from 1 to 4: a rank is the row plus one
    // and isn't shared between equals.
    for (qsizetype row = 0; row < byCount.size(); ++row)
        EXPECT_EQ(byCount.rank(row), std::optional<int>(int(row + 1)));
    EXPECT_EQ(byCount.rank(4), std::nullopt);
    const PeopleListingResult byName = listing.list(people, {}, PeopleFilterOption::all, PeopleSortOption::name);
    for (qsizetype row = 0; row < byName.size(); ++row)
        EXPECT_EQ(byName.rank(row), std::nullopt);
}

TEST(PeopleListingTest, NameSortIsNumericAndCaseInsensitiveInEveryLocale)
{
    // Plain character order would put Person 10 before Person 2, and bob after both, as small
    // letters come after capitals.
    const QList<PersonRecord> people = peopleNamed({"Person 10", "bob", "Person 2", "Anna", "Person 1"});
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France)}) {
        PeopleListing listing(locale);
        EXPECT_EQ(namesOf(listing.list(people, {}, PeopleFilterOption::all, PeopleSortOption::name)),
                  (QStringList{"Anna", "bob", "Person 1", "Person 2", "Person 10"}))
            << locale.name().toStdString();
    }
}

TEST(PeopleListingTest, EqualNamesKeepEngineOrder)
{
    // Composed and decomposed spellings of one name, and names differing only in case, are
    // equal, so they stay in the engine's order whichever spelling comes first.
    const QString composed = QStringLiteral("Ren\u00e9e");
    const QString decomposed = QStringLiteral("Rene\u0301e");
    const QString upper = QStringLiteral("REN\u00c9E");
    for (const QStringList& names : {QStringList{decomposed, "Zoe", composed, upper, "Bo"},
                                     QStringList{upper, "Zoe", decomposed, composed, "Bo"},
                                     QStringList{composed, "Zoe", upper, decomposed, "Bo"}}) {
        PeopleListing listing(QLocale::c());
        const PeopleListingResult result =
            listing.list(peopleNamed(names), {}, PeopleFilterOption::all, PeopleSortOption::name);
        // In each of the three inputs Bo is at 4 and Zoe at 1, with the equal spellings at 0, 2
        // and 3, so one expected order fits them all.
        EXPECT_EQ(orderOf(result), (QList<qsizetype>{4, 0, 2, 3, 1})) << names.join(',').toStdString();
    }
}

TEST(PeopleListingTest, RenamedPersonMovesOnTheNextRefresh)
{
    QList<PersonRecord> people = peopleNamed({"Carl", "Bea", "Dora"});
    PeopleListing listing(QLocale::c());
    EXPECT_EQ(namesOf(listing.list(people, {}, PeopleFilterOption::all, PeopleSortOption::name)),
              (QStringList{"Bea", "Carl", "Dora"}));
    // The ids stay the same while the names change, so nothing the listing may have kept from the
    // first call can decide the new place.
    people[2].name = QStringLiteral("Abe");
    // Carl's new name is an automatic one, so he leaves the named rows and is counted as unnamed.
    people[0].name = QStringLiteral("Person 3");
    const PeopleListingResult result = listing.list(people, {}, PeopleFilterOption::named, PeopleSortOption::name);
    EXPECT_EQ(namesOf(result), (QStringList{"Abe", "Bea"}));
    EXPECT_EQ(result.chips, (PeopleChipCounts{3, 2, 1}));
}

TEST(PeopleListingTest, RefreshesFollowPeopleThatMoveOrLeave)
{
    const QList<PersonRecord> first = peopleNamed({"Person 1", "Zed", "Anna", "Person 2"});
    PeopleListing listing(QLocale::c());
    // The result is dropped on purpose; the call gives the listing an earlier input with other
    // positions.
    listing.list(first, {}, PeopleFilterOption::all, PeopleSortOption::name);
    // The engine republishes the same records, one gone and the rest in another order.
    const QList<PersonRecord> second{first[3], first[2], first[1]};
    const PeopleListingResult result = listing.list(second, {}, PeopleFilterOption::all, PeopleSortOption::name);
    EXPECT_EQ(namesOf(result), (QStringList{"Anna", "Person 2", "Zed"}));
    EXPECT_EQ(result.chips, (PeopleChipCounts{3, 2, 1}));
}
