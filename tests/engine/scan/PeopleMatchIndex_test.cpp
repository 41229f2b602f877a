/*
 * Checks how PeopleMatchIndex turns rows of embeddings and a face into one row number, or -1 when
 * no row is good enough or two are too close. Rows are appended in order, and that order is the
 * number bestMatch returns. A table of hand-made cosines fixes the rule at its edges; random
 * vectors then compare bestMatch with a plain loop over similarity, the batched scores with the
 * single ones, and the index with bestMatchingPerson. The generators have fixed seeds, so a
 * failing run can be repeated.
 */
#include "engine/PeopleMatchIndex.h"
#include "services/analysis/FaceMatching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <random>

namespace {

// A unit vector at the given cosine to (1, 0, 0): rows built this way score exactly
// what the table says up to float rounding.
std::vector<float> atCosine(float c)
{
    // The second component brings the length to 1: 0.8 gives {0.8, 0.6, 0}. c must lie within -1
    // to 1, or the root is NaN.
    return {c, std::sqrt(1 - c * c), 0};
}

PeopleMatchIndex indexOf(const std::vector<std::vector<float>>& rows)
{
    PeopleMatchIndex index;
    for (const auto& row : rows)
        index.append(row);
    return index;
}

// The acceptance rule written out plainly over per-row similarities.
int referenceBestMatch(const PeopleMatchIndex& index, std::span<const float> face)
{
    // Both start at -1, the lowest cosine, so an index with no rows falls through to the threshold
    // check and returns -1.
    float best = -1, runnerUp = -1;
    int candidate = -1;
    for (int row = 0; row < index.size(); ++row) {
        const float s = index.similarity(row, face);
        if (s > best) {
            // The old best has to move down before it is overwritten. With 0.75 then 0.95 the
            // runner-up becomes 0.75; without this step it would stay at -1 and the margin would
            // not be tested.
            runnerUp = best;
            best = s;
            candidate = row;
        } else if (s > runnerUp) {
            // An equal score lands here because the test above is strict: 0.9 twice leaves best
            // and runner-up both at 0.9, a margin of 0, so no row is chosen.
            runnerUp = s;
        }
    }
    if (best < 0.72f)
        return -1;
    // The margin counts only against a runner-up that could be accepted itself. 0.73 against 0.71
    // is accepted although they are 0.02 apart, while 0.80 against 0.78 is refused.
    if (runnerUp < 0.72f || best - runnerUp >= 0.03f)
        return candidate;
    return -1;
}

} // namespace

TEST(PeopleMatchIndex, AcceptanceAndMarginTable)
{
    const std::vector<float> face{1, 0, 0};
    struct Case {
        const char* name;
        std::vector<std::vector<float>> rows;
        int expected;
    };
    const std::vector<Case> cases = {
        {"nobody", {}, -1},
        {"two good candidates too close", {atCosine(0.80f), atCosine(0.78f)}, -1},
        {"clearly ahead", {atCosine(0.80f), atCosine(0.75f)}, 0},
        {"runner-up below the threshold", {atCosine(0.70f), atCosine(0.80f)}, 1},
        {"exact tie", {atCosine(0.9f), atCosine(0.9f)}, -1},
        {"tie below the threshold does not matter", {atCosine(0.5f), atCosine(0.5f), atCosine(0.9f)}, 2},
        {"exactly the threshold", {{0.72f, 0.69397f, 0}}, 0},
        {"just under the threshold", {atCosine(0.7199f)}, -1},
        {"other length scores zero", {{1, 0}, {1, 0, 0, 0}}, -1},
        {"empty row scores zero", {{}, atCosine(0.9f)}, 1},
        {"all-zero row scores zero", {{0, 0, 0}}, -1},
        {"best after a better-than-threshold first", {atCosine(0.75f), atCosine(0.95f)}, 1},
    };
    for (const Case& c : cases) {
        const PeopleMatchIndex index = indexOf(c.rows);
        EXPECT_EQ(index.bestMatch(face), c.expected) << c.name;
    }
    // An empty face has another length than the row, so even a row that would score 0.9 cannot be
    // chosen.
    EXPECT_EQ(indexOf({atCosine(0.9f)}).bestMatch(std::vector<float>{}), -1) << "empty face";
}

TEST(PeopleMatchIndex, ThresholdRowReallyScoresAtLeastThreshold)
{
    // Guards the table above: the "exactly the threshold" row must sit on the line.
    const PeopleMatchIndex index = indexOf({{0.72f, 0.69397f, 0}});
    // The row is a little shorter than 1, about 0.999997, so dividing by its length lifts the
    // score to about 0.720002. That keeps it on the accepting side of the line whatever the last
    // bit of rounding does.
    EXPECT_GE(index.similarity(0, std::vector<float>{1, 0, 0}), 0.72f);
    EXPECT_LT(index.similarity(0, std::vector<float>{1, 0, 0}), 0.7201f);
}

TEST(PeopleMatchIndex, AgreesWithThePlainRuleAfterUpdates)
{
    std::mt19937 rng(99);
    std::normal_distribution<float> noise(0, 1);
    const auto randomVector = [&](std::size_t n) {
        std::vector<float> v(n);
        for (float& x : v)
            x = noise(rng);
        return v;
    };
    std::vector<std::vector<float>> centres;
    for (int i = 0; i < 40; ++i)
        centres.push_back(randomVector(129));
    PeopleMatchIndex index;
    for (const auto& c : centres)
        index.append(c);
    int matched = 0;
    for (int i = 0; i < 2000; ++i) {
        // Faces come from the original centres while the rows move with each match. Two wide
        // spreads of 0.9 therefore leave a face and its row near 1 / 1.81 = 0.55, which gives the
        // test unmatched faces too.
        std::vector<float> face = centres[rng() % centres.size()];
        const float spread = 0.2f + 0.1f * float(rng() % 8);
        for (float& x : face)
            x += spread * noise(rng);
        const int best = index.bestMatch(face);
        ASSERT_EQ(best, referenceBestMatch(index, face));
        if (best >= 0) {
            ++matched;
            // Move the row as a running mean would, sometimes to another length.
            std::vector<float> moved = face;
            if (i % 97 == 0)
                moved.push_back(1);
            // A row moved to length 130 scores zero against the later faces of length 129 and is
            // not matched again. At most 21 values of i do this, so at least 19 of the 40 rows
            // stay in play.
            index.update(best, moved);
            // Any nonzero vector scores 1 against itself, so this fails if update keeps the old
            // values, length or norm.
            ASSERT_FLOAT_EQ(index.similarity(best, moved), 1.0f);
        }
    }
    // Both bounds matter: agreement would prove little if nearly every face matched or nearly none
    // did.
    EXPECT_GT(matched, 100);
    EXPECT_LT(matched, 1900);
}

TEST(PeopleMatchIndex, BatchedSimilaritiesEqualSingleOnesBitForBit)
{
    std::mt19937 rng(11);
    std::normal_distribution<float> noise(0, 1);
    PeopleMatchIndex index;
    // Odd count, and lengths that break the pairing now and then.
    for (int i = 0; i < 101; ++i) {
        std::vector<float> row(i % 17 == 5 ? 64 : 129);
        for (float& x : row)
            x = noise(rng);
        index.append(row);
    }
    std::vector<float> face(129);
    for (float& x : face)
        x = noise(rng);
    std::vector<float> batched;
    index.similarities(face, batched);
    ASSERT_EQ(batched.size(), 101u);
    // Compares bits because float equality would let 0 and -0 pass as the same. The rows of length
    // 64 take part as well.
    for (int row = 0; row < index.size(); ++row)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(batched[row]), std::bit_cast<std::uint32_t>(index.similarity(row, face))) << row;
}

TEST(PeopleMatchIndex, ChoosesThePersonTheListMatcherChooses)
{
    // Away from the threshold and the margin, a different order of summation cannot move
    // a decision: the index must pick exactly the person the plain list matcher picks.
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0, 1);
    std::vector<PersonRecord> people;
    PeopleMatchIndex index;
    for (int i = 0; i < 300; ++i) {
        PersonRecord person;
        person.id = QUuid::createUuid();
        person.representativeEmbedding.resize(129);
        for (float& x : person.representativeEmbedding)
            x = noise(rng);
        // The append comes before the move below, which may leave the embedding empty. Both
        // containers must grow together, since a row number is used as a position in people.
        index.append(person.representativeEmbedding);
        people.push_back(std::move(person));
    }
    int compared = 0;
    for (int i = 0; i < 3000; ++i) {
        std::vector<float> face = people[rng() % people.size()].representativeEmbedding;
        // Spreads run from 0 to 1.5, for expected cosines from 1 down to about 0.55, on both sides
        // of the threshold.
        const float spread = 0.3f * float(rng() % 6);
        for (float& x : face)
            x += spread * noise(rng);
        std::vector<float> scores;
        for (int row = 0; row < index.size(); ++row)
            scores.push_back(index.similarity(row, face));
        std::sort(scores.begin(), scores.end(), std::greater<>());
        const auto near = [](float a, float b) { return std::abs(a - b) < 1e-4f; };
        // Only the two highest scores can decide the outcome, so closeness is checked for those
        // and their difference.
        if (near(scores[0], 0.72f) || near(scores[1], 0.72f) || near(scores[0] - scores[1], 0.03f))
            continue;
        ++compared;
        const PersonRecord* expected = bestMatchingPerson(face, people);
        const int row = index.bestMatch(face);
        // Compares addresses, not ids: people must not grow or be reordered while these pointers
        // are in use.
        ASSERT_EQ(row < 0 ? nullptr : &people[row], expected);
    }
    EXPECT_GT(compared, 2500);
}
