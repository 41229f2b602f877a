/*
 * Checks who may be picked as a merge target and how the search narrows that list. Matching
 * returns positions into the candidates, not records.
 */
#include "people/MergeCandidates.h"

#include <gtest/gtest.h>

namespace {

QList<PersonRecord> named(const QStringList& names)
{
    QList<PersonRecord> people;
    for (const QString& name : names) {
        PersonRecord person;
        person.id = QUuid::createUuid();
        person.name = name;
        people.append(person);
    }
    return people;
}

} // namespace

TEST(MergeCandidatesTest, EveryoneButTheSourceInOrder)
{
    const QList<PersonRecord> people = named({"Anna", "Bo", "Cy"});
    const QList<PersonRecord> candidates = MergeCandidates::of(people, people[1].id);
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_EQ(candidates[0].name, "Anna");
    EXPECT_EQ(candidates[1].name, "Cy");
    // mid(0, 0) gives an empty list, so this is the case with nobody at all.
    EXPECT_TRUE(MergeCandidates::of(named({"Solo"}).mid(0, 0), QUuid()).isEmpty());
}

TEST(MergeCandidatesTest, SearchIsCaseInsensitiveContainmentWithoutTrimming)
{
    const QList<PersonRecord> candidates =
        named({"Anna", "Joanne", "Bo Lee", "Zo\u00eb", QStringLiteral("Ren\u00e9e")});
    // ANN is found at the start of Anna and inside Joanne. A single space is searched for as it
    // stands and finds Bo Lee, and decomposed accents match the composed names.
    const struct {
        QString search;
        QList<qsizetype> shown;
    } cases[] = {
        {"", {0, 1, 2, 3, 4}},
        {"ANN", {0, 1}},
        {" ", {2}},
        {"xyz", {}},
        {QStringLiteral("zoe\u0308"), {3}},
        {QStringLiteral("RENE\u0301E"), {4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MergeCandidates::matching(candidates, c.search), c.shown) << c.search.toStdString();
}
