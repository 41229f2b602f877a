/*
 * Drives the engine's assignFaces with hand-made embeddings and checks the people, faces and
 * revision it leaves in the scan data, then tests the numbering of automatic names on its own. A
 * face either joins the one person it clearly matches or starts a new person with the next free
 * number. Embeddings along different axes have cosine 0 and so stand for different people, while
 * the same axis means the same person. The engine keeps its people between calls, so the order of
 * the assignFaces calls matters in each test.
 */
#include "ScanFixture.h"

#include "engine/PersonNumbering.h"

#include <limits>

namespace {

// The weight changes the length of the vector but not its direction, so it has no effect on a
// cosine. i must be below length.
std::vector<float> axis(int i, float weight = 1, int length = 8)
{
    std::vector<float> v(length, 0.0f);
    v[i] = weight;
    return v;
}

// A unit vector at cosine c to axis 0, leaning towards axis 1.
std::vector<float> nearAxisZero(float c)
{
    std::vector<float> v(8, 0.0f);
    v[0] = c;
    v[1] = std::sqrt(1 - c * c);
    return v;
}

DetectedFace face(std::vector<float> embedding, QRectF box = QRectF(0.1, 0.2, 0.3, 0.4))
{
    return DetectedFace{std::move(embedding), box};
}

using PersonAssignment = ScanFixture;

} // namespace

TEST_F(PersonAssignment, UnmatchedFacesStartNumberedPeopleAndMatchedOnesJoin)
{
    auto& engine = startScanEngine();
    const qint64 revision = engine.scanRevision();
    engine.assignFaces({face(axis(0)), face(axis(1))}, "file:/p/one.jpg");
    // A reference to the engine's own data, so the checks after the second assignFaces see its
    // result without fetching it again.
    const LibraryScanData& data = engine.scanData();
    ASSERT_EQ(data.persons.size(), 2);
    EXPECT_EQ(data.persons[0].name, "Person 1");
    EXPECT_EQ(data.persons[1].name, "Person 2");
    EXPECT_EQ(engine.nextPersonNumber(), 3);
    // The revision rises by two for each face here: two faces bring it to +4, and the single
    // joining face below to +6.
    EXPECT_EQ(engine.scanRevision(), revision + 4);
    ASSERT_EQ(data.faces.size(), 2);
    EXPECT_EQ(data.faces[0].personID, data.persons[0].id);
    EXPECT_EQ(data.faces[1].personID, data.persons[1].id);
    EXPECT_EQ(data.faces[1].assetLocalIdentifier, "file:/p/one.jpg");
    EXPECT_EQ(data.persons[0].representativeFaceBox, QRectF(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(data.persons[0].faceCount, 1);

    // A face close to Person 1 joins it; the name, photo and box stay those of its first face.
    engine.assignFaces({face(nearAxisZero(0.8f), QRectF(0.5, 0.5, 0.1, 0.1))}, "file:/p/two.jpg");
    ASSERT_EQ(data.persons.size(), 2);
    EXPECT_EQ(engine.scanRevision(), revision + 6);
    const PersonRecord& joined = data.persons[0];
    EXPECT_EQ(joined.name, "Person 1");
    EXPECT_EQ(joined.representativeAssetID, "file:/p/one.jpg");
    EXPECT_EQ(joined.representativeFaceBox, QRectF(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(joined.faceCount, 2);
    // The embedding is the plain mean of both faces: (1 + 0.8) / 2 = 0.9 and (0 + 0.6) / 2 = 0.3.
    // It is not scaled back to length 1.
    EXPECT_FLOAT_EQ(joined.representativeEmbedding[0], 0.9f);
    EXPECT_FLOAT_EQ(joined.representativeEmbedding[1], 0.3f);
    EXPECT_EQ(data.faces.last().personID, joined.id);
}

TEST_F(PersonAssignment, SecondFaceOfAPhotoSeesTheFirstOnesPerson)
{
    auto& engine = startScanEngine();
    // Both faces point along axis 3, so their cosine is 1 despite the different lengths. The
    // second joins only if the person started by the first can already be matched within the same
    // call.
    engine.assignFaces({face(axis(3)), face(axis(3, 2))}, "file:/p/twins.jpg");
    ASSERT_EQ(engine.scanData().persons.size(), 1);
    EXPECT_EQ(engine.scanData().persons[0].faceCount, 2);
    EXPECT_EQ(engine.scanData().faces.size(), 2);
}

TEST_F(PersonAssignment, EmptyFaceListChangesNothing)
{
    auto& engine = startScanEngine();
    const qint64 revision = engine.scanRevision();
    engine.assignFaces({}, "file:/p/none.jpg");
    EXPECT_EQ(engine.scanRevision(), revision);
    EXPECT_TRUE(engine.scanData().persons.isEmpty());
    EXPECT_TRUE(engine.scanData().faces.isEmpty());
}

TEST_F(PersonAssignment, TwoEquallyGoodPeopleLeaveTheFaceUnmatched)
{
    LibraryScanData data;
    addPhoto(data, "photos:a", "Apple Photos Library");
    PersonRecord alice = addPerson(data, "Alice", "photos:a");
    PersonRecord twin = addPerson(data, "Alice too", "photos:a");
    // alice and twin are copies, so the new embeddings reach the data only through the assignments
    // below, and the data must be stored before the engine starts and loads it.
    alice.representativeEmbedding = axis(0);
    twin.representativeEmbedding = axis(0);
    data.persons[0] = alice;
    data.persons[1] = twin;
    storeScanData(data);
    auto& engine = startScanEngine();
    engine.assignFaces({face(axis(0))}, "photos:b");
    // Both people score 1, a margin of 0, so the face starts a third person. Neither existing name
    // holds a number, which is why it becomes "Person 1".
    ASSERT_EQ(engine.scanData().persons.size(), 3);
    EXPECT_EQ(engine.scanData().persons[2].name, "Person 1");
}

TEST_F(PersonAssignment, MatchesThePeopleAsTheyStandAfterChangesElsewhere)
{
    auto& engine = startScanEngine();
    engine.assignFaces({face(axis(0))}, "file:/p/one.jpg");
    engine.assignFaces({face(axis(1))}, "file:/p/two.jpg");
    // A copy, because the record is gone after the deletion and its id is still needed at the end.
    const PersonRecord first = engine.scanData().persons[0];
    // The People screen deletes the first person between two photos of a scan.
    engine.deletePerson(first.id);
    ASSERT_EQ(engine.scanData().persons.size(), 1);
    // The remaining person has moved from position 1 to 0. Rows kept from before the deletion
    // would send this face to the wrong position.
    engine.assignFaces({face(axis(1))}, "file:/p/three.jpg");
    ASSERT_EQ(engine.scanData().persons.size(), 1);
    EXPECT_EQ(engine.scanData().persons[0].faceCount, 2);
    engine.assignFaces({face(axis(0))}, "file:/p/four.jpg");
    ASSERT_EQ(engine.scanData().persons.size(), 2);
    // The deleted person's embedding must not attract the face: it starts a new person with an id
    // of its own.
    EXPECT_NE(engine.scanData().persons[1].id, first.id);
}

namespace {

QList<PersonRecord> named(std::initializer_list<const char*> names)
{
    QList<PersonRecord> persons;
    for (const char* name : names)
        persons.append(PersonRecord{QUuid::createUuid(), QString::fromUtf8(name), {}, 1, "file:/x", {}});
    return persons;
}

} // namespace

TEST(PersonNumbering, FirstNumberOfAScan)
{
    // The first number is one above the highest found: 3, 10 and 007 give 11. Another case, a
    // double space, trailing letters, a leading space or a minus sign keep a name from counting,
    // so that list gives 1.
    const struct {
        QList<PersonRecord> persons;
        qint64 first;
    } cases[] = {
        {{}, 1},
        {named({"Person 3", "Person 10", "Person 007", "Alice"}), 11},
        {named({"person 4", "Person  5", "Person 4a", "Person", "Person ", " Person 6", "Person -7"}), 1},
        {named({"Person 3", "Bob"}), 4},
        {named({"Person 99999999999999999999"}), 1}, // too large to read: skipped
        {named({"Person 9223372036854775806"}), 9223372036854775807},
        // No number follows the largest: the smallest free one is taken, never a wrap.
        {named({"Person 9223372036854775807", "Person 1", "Person 2", "Person 4"}), 3},
        {named({"Person 9223372036854775807"}), 1},
    };
    for (const auto& c : cases) {
        const qint64 first = firstAutomaticPersonNumber(c.persons);
        EXPECT_EQ(first, c.first);
        // A sum that overflowed would show up as a negative number.
        EXPECT_GT(first, 0);
    }
}

TEST(PersonNumbering, FollowingNumberNeverWraps)
{
    // With room above, the next number is simply one more: 5 gives 6.
    EXPECT_EQ(followingAutomaticPersonNumber(5, {}), 6);
    const qint64 largest = std::numeric_limits<qint64>::max();
    // Nothing fits above the largest value, so the search restarts from the bottom; 1 is taken,
    // which leaves 2.
    EXPECT_EQ(followingAutomaticPersonNumber(largest, named({"Person 1", "Person 9223372036854775807"})), 2);
}
