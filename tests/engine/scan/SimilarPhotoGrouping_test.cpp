#include "engine/SimilarPhotoGrouping.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace {

using Groups = std::vector<std::vector<int>>;

quint64 flipBits(quint64 h, std::initializer_list<int> bits)
{
    for (int b : bits)
        h ^= quint64(1) << b;
    return h;
}

// Flips `count` distinct random bits, optionally confined to bits [from, to).
quint64 flipRandomBits(quint64 h, int count, std::mt19937_64& rng, int from = 0, int to = 64)
{
    std::vector<int> bits;
    for (int b = from; b < to; ++b)
        bits.push_back(b);
    std::shuffle(bits.begin(), bits.end(), rng);
    for (int i = 0; i < count; ++i)
        h ^= quint64(1) << bits[i];
    return h;
}

void expectSameAsAllPairs(const std::vector<quint64>& hashes, int distance)
{
    const Groups fast = groupSimilarHashes(hashes, distance);
    const Groups reference = groupSimilarHashesByAllPairs(hashes, distance);
    ASSERT_EQ(fast, reference) << "n=" << hashes.size() << " distance=" << distance;
}

} // namespace

TEST(SimilarPhotoGrouping, SmallCases)
{
    const quint64 a = 0x0123456789ABCDEFull;
    const quint64 eightAway = flipBits(a, {0, 9, 18, 27, 36, 45, 54, 63});
    const quint64 nineAway = flipBits(a, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    const quint64 chainMid = flipBits(a, {10, 11, 12, 13, 14, 15, 16, 17});
    const quint64 chainEnd = flipBits(chainMid, {40, 41, 42, 43, 44, 45, 46, 47});
    const quint64 topByte = flipBits(a, {56, 57, 58, 59, 60, 61, 62, 63});
    struct Case {
        const char* name;
        std::vector<quint64> hashes;
        Groups expected;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"one", {a}, {}},
        {"eight bits apart", {a, eightAway}, {{0, 1}}},
        {"nine bits apart", {a, nineAway}, {}},
        {"nine apart joined through a third", {a, nineAway, flipBits(a, {0, 1, 2, 3})}, {{0, 1, 2}}},
        {"chain with ends sixteen apart", {chainEnd, a, chainMid}, {{0, 1, 2}}},
        {"only the top byte differs", {a, topByte}, {{0, 1}}},
        {"equal values", {a, ~a, a, a}, {{0, 2, 3}}},
        {"two separate groups", {a, ~a, eightAway, flipBits(~a, {5})}, {{0, 2}, {1, 3}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(groupSimilarHashes(c.hashes, 8), c.expected) << c.name;
}

TEST(SimilarPhotoGrouping, MatchesAllPairsOnRandomAndPlantedClusters)
{
    std::mt19937_64 rng(20261216);
    for (int round = 0; round < 30; ++round) {
        std::vector<quint64> hashes;
        const int seeds = 1 + int(rng() % 60);
        for (int s = 0; s < seeds; ++s) {
            const quint64 seed = rng();
            hashes.push_back(seed);
            // Clusters around each seed: members near the seed or near an earlier member,
            // some just past the limit.
            const int members = int(rng() % 8);
            for (int m = 0; m < members; ++m) {
                const quint64 base = hashes[hashes.size() - 1 - rng() % (m + 1)];
                hashes.push_back(flipRandomBits(base, int(rng() % 11), rng));
            }
        }
        std::shuffle(hashes.begin(), hashes.end(), rng);
        for (int distance : {0, 1, 3, 4, 7, 8, 9, 11, 12, 20})
            expectSameAsAllPairs(hashes, distance);
    }
}

TEST(SimilarPhotoGrouping, MatchesAllPairsOnAdversarialInputs)
{
    std::mt19937_64 rng(7);
    const quint64 base = rng();
    std::vector<quint64> hashes{base};
    // Differences packed into a few bits, at both ends and across the middle; then spread
    // over every 13-bit stretch so that no stretch is equal and at most one differs by a
    // single bit; then nine bits spread so that each stretch differs by two or one.
    for (auto [from, to] : {std::pair{0, 9}, {0, 13}, {51, 64}, {55, 64}, {20, 34}})
        for (int count : {8, 9})
            hashes.push_back(flipRandomBits(base, count, rng, from, to));
    hashes.push_back(flipBits(base, {0, 1, 13, 14, 26, 27, 39, 52}));
    hashes.push_back(flipBits(base, {12, 13, 25, 26, 38, 39, 51, 63}));
    hashes.push_back(flipBits(base, {2, 3, 15, 16, 28, 29, 41, 42, 60}));
    for (int i = 0; i < 50; ++i)
        hashes.push_back(flipRandomBits(base, 8 + i % 3, rng));
    // Sparse and dense values, and many equal values.
    for (int ones = 0; ones <= 5; ++ones)
        hashes.push_back(ones == 0 ? 0 : (quint64(1) << (ones * 9)) - 1);
    hashes.push_back(~quint64(0));
    hashes.push_back(flipRandomBits(~quint64(0), 8, rng));
    for (int i = 0; i < 5; ++i)
        hashes.push_back(base);
    // Many values sharing their low bits crowd a single bucket.
    for (int i = 0; i < 200; ++i)
        hashes.push_back((rng() & ~quint64(0xFFFF)) | 0xBEEF);
    for (int distance = 0; distance <= 16; ++distance)
        expectSameAsAllPairs(hashes, distance);
}

TEST(SimilarPhotoGrouping, NegativeDistanceGroupsOnlyEqualValues)
{
    EXPECT_EQ(groupSimilarHashes(std::vector<quint64>{5, 4, 5}, -3), (Groups{{0, 2}}));
}

namespace {

using People = std::vector<PeopleOnPhoto>;

bool share(const PeopleOnPhoto& a, const PeopleOnPhoto& b)
{
    return std::any_of(a.begin(), a.end(), [&](int p) { return std::find(b.begin(), b.end(), p) != b.end(); });
}

bool conflict(const PeopleOnPhoto& a, const PeopleOnPhoto& b)
{
    return !a.empty() && !b.empty() && !share(a, b);
}

} // namespace

TEST(SimilarPhotoGrouping, PeopleKeepPortraitsOfDifferentPeopleApart)
{
    const quint64 a = 0x0123456789ABCDEFull;
    const quint64 b = flipBits(a, {0, 1, 2});
    const quint64 c = flipBits(a, {0, 1, 2, 3, 4, 5, 6, 7});
    struct Case {
        const char* name;
        std::vector<quint64> hashes;
        People people;
        Groups expected;
    };
    const std::vector<Case> cases = {
        {"no faces: the fingerprint rule alone", {a, b, c}, {{}, {}, {}}, {{0, 1, 2}}},
        {"the same person", {a, a}, {{4}, {4}}, {{0, 1}}},
        {"equal fingerprints, different people", {a, a, a}, {{1}, {2}, {3}}, {}},
        {"one with faces, one without", {a, b}, {{1}, {}}, {{0, 1}}},
        {"sharing one of several people", {a, b}, {{1, 2}, {2, 3}}, {{0, 1}}},
        {"no chain through a photo without faces", {a, b, c}, {{1}, {}, {2}}, {{0, 1}}},
        {"the middle photo joins the nearer end", {c, b, a}, {{1}, {}, {2}}, {{1, 2}}},
        {"no chain through a photo of both", {a, b, c}, {{1}, {1, 2}, {2}}, {{0, 1}}},
        {"other groups untouched", {a, ~a, ~a, b}, {{1}, {}, {}, {2}}, {{1, 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(groupSimilarPhotos(c.hashes, c.people, 8), c.expected) << c.name;
}

// On random libraries: without people the groups are the fingerprint groups; with people, no
// group holds two photos of people none of whom is shared, every group is held together by
// near links, and two groups that a near link could join would bring such photos together.
// Every other library is shots of a few backdrops, most of them sharing their fingerprint.
TEST(SimilarPhotoGrouping, PeopleOnlyEverSplitGroupsAndSplitThemNoMoreThanNeeded)
{
    std::mt19937_64 rng(5);
    for (int round = 0; round < 60; ++round) {
        const bool backdrops = round % 2 == 1;
        std::vector<quint64> hashes;
        People people;
        const int seeds = 1 + int(rng() % (backdrops ? 6 : 20));
        for (int s = 0; s < seeds; ++s) {
            const quint64 seed = rng();
            const int members = 1 + int(rng() % (backdrops ? 30 : 10));
            for (int m = 0; m < members; ++m) {
                hashes.push_back(backdrops ? flipRandomBits(seed, int(rng() % 3), rng, 30, 33)
                                           : flipRandomBits(seed, int(rng() % 7), rng));
                PeopleOnPhoto onPhoto;
                for (int p = int(rng() % 3); p > 0; --p)
                    onPhoto.push_back(int(rng() % 4));
                std::sort(onPhoto.begin(), onPhoto.end());
                onPhoto.erase(std::unique(onPhoto.begin(), onPhoto.end()), onPhoto.end());
                people.push_back(onPhoto);
            }
        }
        EXPECT_EQ(groupSimilarPhotos(hashes, People(hashes.size()), 8), groupSimilarHashes(hashes, 8));

        const Groups groups = groupSimilarPhotos(hashes, people, 8);
        std::vector<int> groupOf(hashes.size(), -1);
        for (int g = 0; g < int(groups.size()); ++g) {
            ASSERT_TRUE(std::is_sorted(groups[g].begin(), groups[g].end()));
            if (g > 0) {
                ASSERT_LT(groups[g - 1].front(), groups[g].front());
            }
            for (int i : groups[g])
                groupOf[i] = g;
            for (int i : groups[g])
                for (int j : groups[g])
                    ASSERT_FALSE(conflict(people[i], people[j])) << "round " << round;
            // Held together by near links: a walk over them from the first reaches all.
            std::vector<int> reached{groups[g].front()};
            for (std::size_t k = 0; k < reached.size(); ++k)
                for (int j : groups[g])
                    if (std::find(reached.begin(), reached.end(), j) == reached.end()
                        && std::popcount(hashes[reached[k]] ^ hashes[j]) <= 8)
                        reached.push_back(j);
            ASSERT_EQ(reached.size(), groups[g].size()) << "round " << round;
        }
        const auto members = [&](int i) { return groupOf[i] < 0 ? std::vector<int>{i} : groups[groupOf[i]]; };
        for (int i = 0; i < int(hashes.size()); ++i)
            for (int j = i + 1; j < int(hashes.size()); ++j) {
                if ((groupOf[i] >= 0 && groupOf[i] == groupOf[j]) || std::popcount(hashes[i] ^ hashes[j]) > 8)
                    continue;
                bool wouldConflict = false;
                for (int x : members(i))
                    for (int y : members(j))
                        wouldConflict = wouldConflict || conflict(people[x], people[y]);
                ASSERT_TRUE(wouldConflict) << "round " << round << ": " << i << " and " << j << " could be joined";
            }
    }
}
