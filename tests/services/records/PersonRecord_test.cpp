/*
 * Checks two building blocks of the records with tables of cases: folding a new face embedding
 * into a person's running mean, and splitting photo identifiers by prefix. A failing row prints
 * its name or its identifier, which shows where to look. Embeddings are compared exactly, so new
 * rows need values whose means come out exact in float.
 */
#include "services/records/PersonRecord.h"
#include "services/records/PhotoIdentifier.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct EmbeddingCase {
    const char* name;
    std::vector<float> start;
    qint64 count;
    std::vector<float> added;
    std::vector<float> expected;
    qint64 expectedCount;
};

TEST(PersonRecord, addEmbeddingKeepsARunningMean)
{
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    // The mean weighs the old value by its count: in the third-face row (0.5*2 + 2)/3 = 1 and
    // (0.5*2 - 1)/3 = 0. At the top count nothing changes, as one more would overflow qint64.
    const std::vector<EmbeddingCase> cases = {
        {"second face", {1, 0}, 1, {0, 1}, {0.5f, 0.5f}, 2},
        {"third face", {0.5f, 0.5f}, 2, {2, -1}, {1, 0}, 3},
        {"other length ignored", {1, 0}, 1, {1, 2, 3}, {1, 0}, 1},
        {"two empty arrays count only", {}, 4, {}, {}, 5},
        {"negative count from a damaged file counts as none", {9, 9}, -5, {1, 2}, {1, 2}, 1},
        {"count at the top of its range stays put", {1, 1}, top, {0, 0}, {1, 1}, top},
    };
    for (const EmbeddingCase& c : cases) {
        PersonRecord person{QUuid::createUuid(), "P", c.start, c.count, "file:/a", std::nullopt};
        person.addEmbedding(c.added);
        EXPECT_EQ(person.representativeEmbedding, c.expected) << c.name;
        EXPECT_EQ(person.faceCount, c.expectedCount) << c.name;
    }
}

TEST(PhotoIdentifier, branchesOnThePrefixAndNeverNormalises)
{
    using PhotoIdentifier::Kind;
    // The rest is whatever follows the prefix, untouched, so /home/../a.jpg keeps its dots;
    // without a known prefix it is empty.
    const struct {
        const char* id;
        Kind kind;
        const char* rest;
    } cases[] = {
        {"photos:ABC/L0/001", Kind::Photos, "ABC/L0/001"},
        {"file:/Home/A.jpg", Kind::File, "/Home/A.jpg"},
        {"file:/home/../a.jpg", Kind::File, "/home/../a.jpg"},
        {"photo:ABC", Kind::None, ""},
        {"File:/a.jpg", Kind::None, ""},
        {"", Kind::None, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PhotoIdentifier::kind(QString::fromUtf8(c.id)), c.kind) << c.id;
        EXPECT_EQ(PhotoIdentifier::rest(QString::fromUtf8(c.id)), QString::fromUtf8(c.rest)) << c.id;
    }
    EXPECT_NE(PhotoIdentifier::forFile("/a/B.jpg"), PhotoIdentifier::forFile("/a/b.jpg"));
    EXPECT_EQ(PhotoIdentifier::forLibraryItem("X"), "photos:X");
}

} // namespace
