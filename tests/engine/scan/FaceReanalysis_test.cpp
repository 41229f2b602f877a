#include "engine/FaceReanalysis.h"

#include "services/analysis/ImageAnalysis.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

const QRectF oldBox(0.20, 0.30, 0.40, 0.40);
const QRectF newBox(0.22, 0.31, 0.38, 0.40); // the same face as another detector boxes it

// A face of the new version whose embedding points along one axis: faces on one axis are
// one person, faces on two axes two people.
DetectedFace newFace(int axis, QRectF box = newBox)
{
    DetectedFace face;
    face.embedding.assign(8, 0.0f);
    face.embedding[axis] = 1.0f;
    face.boundingBox = box;
    return face;
}

// Stored data of the old version, built photo by photo.
struct OldData {
    LibraryScanData data;

    void photo(const QString& id)
    {
        data.scannedAssetIDs.insert(id);
        data.assetInfo.insert(id, ScannedAssetInfo{});
    }
    QUuid person(const QString& name, const QStringList& photos)
    {
        PersonRecord person{QUuid::createUuid(), name, {0.5f, 0.5f, 0.5f}, qint64(photos.size()), photos.first(), oldBox};
        for (const QString& id : photos) {
            if (!data.scannedAssetIDs.contains(id))
                photo(id);
            data.faces.append(FaceRecord{QUuid::createUuid(), person.id, id, oldBox});
        }
        data.persons.append(person);
        return person.id;
    }
};

const PersonRecord* named(const LibraryScanData& data, const QString& name)
{
    for (const PersonRecord& person : data.persons)
        if (person.name == name)
            return &person;
    return nullptr;
}

QStringList photosOf(const LibraryScanData& data, const QUuid& personId)
{
    QStringList photos;
    for (const FaceRecord& face : data.faces)
        if (face.personID == personId)
            photos.append(face.assetLocalIdentifier);
    photos.sort();
    return photos;
}

} // namespace

TEST(FaceReanalysis, NamesAndIdsGoToTheNewPersonThatTookMostOfTheirFaces)
{
    OldData old;
    const QUuid alice = old.person("Alice", {"a", "b", "c"});
    const QUuid person1 = old.person("Person 1", {"d", "d2"});
    const QUuid carol = old.person("Carol", {"e"});
    const QUuid dan = old.person("Dan", {"g", "h"});
    old.person("Person 7", {"i"});
    old.photo("f");
    // Alice's representative is her face on b.
    old.data.persons[0].representativeAssetID = "b";

    FaceReanalysis reanalysis(old.data.scannedAssetIDs, 10);
    reanalysis.assign({newFace(0)}, "a");
    reanalysis.assign({newFace(0)}, "b");
    reanalysis.assign({newFace(0)}, "c");
    // Person 1 and Carol were one person split in two: the new version joins them.
    reanalysis.assign({newFace(1)}, "d");
    reanalysis.assign({newFace(1)}, "d2");
    reanalysis.assign({newFace(1)}, "e");
    // Dan's two faces now belong to two people: neither took most of them.
    reanalysis.assign({newFace(2)}, "g");
    reanalysis.assign({newFace(3)}, "h");
    // The new version finds no face on i, and a face nobody had on f.
    reanalysis.assign({}, "i");
    reanalysis.assign({newFace(4)}, "f");

    const LibraryScanData result = reanalysis.finish(old.data);

    EXPECT_EQ(result.scannedAssetIDs, old.data.scannedAssetIDs);
    EXPECT_EQ(result.assetInfo, old.data.assetInfo);
    ASSERT_EQ(result.faces.size(), 9);
    for (const FaceRecord& face : result.faces)
        EXPECT_EQ(face.boundingBox, newBox) << "every face is of the new version";

    const PersonRecord* a = named(result, "Alice");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->id, alice);
    EXPECT_EQ(photosOf(result, alice), QStringList({"a", "b", "c"}));
    EXPECT_EQ(a->representativeEmbedding, newFace(0).embedding);
    EXPECT_EQ(a->faceCount, 3);
    EXPECT_EQ(a->representativeAssetID, "b") << "her representative face, found again";
    EXPECT_EQ(a->representativeFaceBox, newBox);

    // A name the user gave wins over an automatic one with more faces.
    const PersonRecord* c = named(result, "Carol");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->id, carol);
    EXPECT_EQ(photosOf(result, carol), QStringList({"d", "d2", "e"}));
    for (const PersonRecord& person : result.persons)
        EXPECT_NE(person.id, person1) << "its faces went to Carol";
    EXPECT_TRUE(photosOf(result, person1).isEmpty());

    EXPECT_EQ(named(result, "Dan"), nullptr);
    EXPECT_TRUE(photosOf(result, dan).isEmpty());
    EXPECT_EQ(named(result, "Person 7"), nullptr) << "none of its faces was found again";

    // The rest are numbered after every name kept, in the order they were found.
    QStringList names;
    for (const PersonRecord& person : result.persons)
        names.append(person.name);
    EXPECT_EQ(names, QStringList({"Alice", "Carol", "Person 1", "Person 2", "Person 3"}));
    EXPECT_EQ(photosOf(result, named(result, "Person 1")->id), QStringList({"g"}));
    EXPECT_EQ(photosOf(result, named(result, "Person 3")->id), QStringList({"f"}));
}

TEST(FaceReanalysis, PhotosNotAnalysedAgainKeepTheirFacesWithTheirPerson)
{
    OldData old;
    const QUuid alice = old.person("Alice", {"a", "far-1"});
    const QUuid bob = old.person("Bob", {"far-2"});
    const QUuid person3 = old.person("Person 3", {"b", "far-3"});
    old.person("Person 4", {"c"});
    old.data.persons[0].representativeAssetID = "far-1";

    // The "far" photos lie in a source this scan could not reach.
    FaceReanalysis reanalysis(old.data.scannedAssetIDs, 3);
    reanalysis.assign({newFace(0)}, "a");
    reanalysis.assign({newFace(1)}, "b");
    // Person 4's photo was removed while the scan ran: its new face is not kept.
    reanalysis.assign({newFace(2)}, "c");
    old.data.scannedAssetIDs.remove("c");
    old.data.assetInfo.remove("c");
    old.data.faces.removeIf([](const FaceRecord& f) { return f.assetLocalIdentifier == "c"; });
    old.data.persons.removeIf([](const PersonRecord& p) { return p.name == "Person 4"; });

    const LibraryScanData result = reanalysis.finish(old.data);

    EXPECT_EQ(photosOf(result, alice), QStringList({"a", "far-1"}));
    const PersonRecord* a = named(result, "Alice");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->representativeAssetID, "far-1");
    EXPECT_EQ(a->representativeFaceBox, oldBox);
    EXPECT_EQ(a->representativeEmbedding, newFace(0).embedding);
    EXPECT_EQ(photosOf(result, person3), QStringList({"b", "far-3"}));

    // Bob only shows on a photo not analysed again: he stays, but no new face is ever
    // compared with his embedding of the old version.
    const PersonRecord* b = named(result, "Bob");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->id, bob);
    EXPECT_TRUE(b->representativeEmbedding.empty());
    EXPECT_EQ(photosOf(result, bob), QStringList({"far-2"}));

    for (const FaceRecord& face : result.faces)
        EXPECT_NE(face.assetLocalIdentifier, "c");
    EXPECT_EQ(result.persons.size(), 3) << "nobody is left with only the removed photo";
}

TEST(FaceReanalysis, CompleteOnlyOnceEveryItemIsApplied)
{
    FaceReanalysis reanalysis({"a"}, 2);
    EXPECT_TRUE(reanalysis.wasScannedBefore("a"));
    EXPECT_FALSE(reanalysis.wasScannedBefore("b"));
    reanalysis.countApplied();
    EXPECT_FALSE(reanalysis.isComplete());
    reanalysis.countApplied();
    EXPECT_TRUE(reanalysis.isComplete());
}
