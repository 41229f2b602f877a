/*
 * Checks the rules that turn similarity scores into a match or a list of suggestions, with no
 * networks involved. Short hand-made vectors stand in for embeddings, built so that each person's
 * cosine with one fixed face is a chosen number. One group covers the score itself, one the choice
 * of a single best person, and one the ordered list of similar people. Scores that can't be
 * computed count as 0 throughout, so that one damaged record can't upset the others.
 */
#include "services/analysis/FaceMatching.h"

#include <QStringList>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// A unit vector along the first axis, so the cosine of any other vector with it is that vector's
// first component divided by its length.
const std::vector<float> kFace = {1, 0, 0, 0};

// A representative embedding whose cosine with kFace is s.
PersonRecord person(const QString& name, float s)
{
    PersonRecord p;
    p.name = name;
    // The second component brings the length to 1: s = 0.8 gives (0.8, 0.6). s must lie between -1
    // and 1, or the root is not a number.
    p.representativeEmbedding = {s, std::sqrt(1 - s * s), 0, 0};
    return p;
}

PersonRecord personWith(const QString& name, std::vector<float> embedding)
{
    PersonRecord p;
    p.name = name;
    p.representativeEmbedding = std::move(embedding);
    return p;
}

// A null result, meaning nobody matched, becomes "-" so that the table can hold it as text.
QString matchName(const std::vector<PersonRecord>& people)
{
    const PersonRecord* match = bestMatchingPerson(kFace, people);
    return match ? match->name : QStringLiteral("-");
}

QStringList names(const std::vector<PersonRecord>& people)
{
    QStringList out;
    for (const auto& p : people)
        out << p.name;
    return out;
}

} // namespace

TEST(CosineSimilarity, DegenerateEmbeddingsScoreZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Length does not count, only direction: 2 and -3 along the same axis give exactly 1 and -1.
    EXPECT_FLOAT_EQ(cosineSimilarity(kFace, std::vector<float>{2, 0, 0, 0}), 1.0f);
    EXPECT_FLOAT_EQ(cosineSimilarity(kFace, std::vector<float>{-3, 0, 0, 0}), -1.0f);
    // From here on no angle is defined: nothing to compare, lengths that differ, a zero vector
    // that would mean dividing by zero, and a value that is not a number.
    EXPECT_EQ(cosineSimilarity({}, std::vector<float>{}), 0.0f);
    EXPECT_EQ(cosineSimilarity(kFace, std::vector<float>{1, 0, 0}), 0.0f);
    EXPECT_EQ(cosineSimilarity(kFace, std::vector<float>{0, 0, 0, 0}), 0.0f);
    EXPECT_EQ(cosineSimilarity(kFace, std::vector<float>{nan, 1, 0, 0}), 0.0f);
}

TEST(BestMatchingPerson, ThresholdAndMarginTable)
{
    struct Case { std::vector<PersonRecord> people; const char* expected; };
    // The threshold is inclusive: 0.72 matches and 0.7199 does not. Between two good candidates a
    // gap of 0.02 is refused and one of 0.05 is enough.
    const Case cases[] = {
        {{}, "-"},
        {{person("A", 0.80f), person("B", 0.78f)}, "-"},  // two good candidates too close
        {{person("A", 0.80f), person("B", 0.75f)}, "A"},
        {{person("A", 0.70f), person("B", 0.80f)}, "B"},  // runner-up below 0.72: no margin
        {{person("A", 0.80f), person("B", 0.80f)}, "-"},  // a tie leaves the face unmatched
        {{person("A", 0.7199f)}, "-"},
        // (18, 16, 6, 3) has length 25, so its cosine with kFace is exactly 18 / 25.
        {{personWith("A", {18, 16, 6, 3})}, "A"},
        // A prefix that would match perfectly, or an empty embedding, never matches.
        {{personWith("A", {1, 0, 0}), personWith("B", {}), person("C", 0.5f)}, "-"},
        {{personWith("A", {1, 0, 0, 0, 0}), person("B", 0.9f)}, "B"},
        // A damaged stored embedding does not hide a good match.
        {{personWith("A", {std::nanf(""), 0, 0, 0}), person("B", 0.9f)}, "B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchName(c.people).toStdString(), c.expected) << names(c.people).join(',').toStdString();
}

TEST(SimilarPeople, MinimumAppliesToTheBestOnlyAndTheWindowToTheRest)
{
    const std::vector<PersonRecord> two = {person("low", 0.56f), person("high", 0.65f)};
    // The best, 0.65, clears the minimum of 0.6. "low" is under that minimum but above 0.65 - 0.1
    // = 0.55, so it comes along.
    EXPECT_EQ(names(similarPeople(kFace, two, 5, 0.6f, 0.1f)), QStringList({"high", "low"}));
    EXPECT_TRUE(similarPeople(kFace, two, 5, 0.7f, 0.1f).empty());
    // With a window of 0.05 the floor is 0.60, which 0.56 misses.
    EXPECT_EQ(names(similarPeople(kFace, two, 5, 0.6f, 0.05f)), QStringList({"high"}));
    EXPECT_TRUE(similarPeople(kFace, {}, 5, 0.6f, 0.1f).empty());
}

TEST(SimilarPeople, LimitKeepsTheMostSimilarAndTiesKeepListOrder)
{
    const std::vector<PersonRecord> six = {person("a", 0.70f), person("b", 0.75f), person("c", 0.70f),
                                           person("d", 0.72f), person("e", 0.75f), person("f", 0.71f)};
    // The floor is 0.75 - 0.1 = 0.65, so all six qualify and only the limit drops one. "a" and "c"
    // tie at 0.70; "c" comes later in the list and is the one to go.
    EXPECT_EQ(names(similarPeople(kFace, six, 5, 0.6f, 0.1f)), QStringList({"b", "e", "d", "f", "a"}));
    EXPECT_TRUE(similarPeople(kFace, six, 0, 0.6f, 0.1f).empty());
}

TEST(SimilarPeople, NotANumberSortsAsZero)
{
    const std::vector<PersonRecord> people = {personWith("broken", {std::nanf(""), 0, 0, 0}), person("x", 0.9f),
                                              person("y", 0.2f)};
    // The window of 1.0 reaches below 0, so the broken record stays in the list, last with its
    // score of 0. An unguarded NaN would compare false with everything and make the sort order
    // undefined.
    EXPECT_EQ(names(similarPeople(kFace, people, 5, 0.1f, 1.0f)), QStringList({"x", "y", "broken"}));
}
