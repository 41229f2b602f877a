/*
 * These tests cover merging, renaming and deleting people, and the lists and counts derived from
 * the visible photos. Each builds scan data, stores it, starts the engine and calls an operation
 * with person records or ids. The result is read from the engine's own data and, where saving
 * matters, from the stored file as well. The revision number shows how many separate changes an
 * operation made.
 */
#include "engine/EngineFixture.h"

#include <QFile>

namespace {
using Engine = FullLibraryScanViewModel;
const QString photos = QStringLiteral("Apple Photos Library");
} // namespace

class PeopleOperationsTest : public EngineFixture {
protected:
    // Adds a person with one photo and one face, whatever faceCount says, so a count of 3 acts
    // purely as a weight in a merge. The photo id is built from the name, so names must differ
    // within one data set. The record is returned from the list at the end because the copy from
    // addPerson lacks the count and embedding set here.
    PersonRecord personWith(LibraryScanData& data, const QString& name, qint64 faceCount,
                            std::vector<float> embedding)
    {
        const QString photo = QStringLiteral("photos:") + name;
        addPhoto(data, photo, photos);
        PersonRecord person = addPerson(data, name, photo);
        data.persons.last().faceCount = faceCount;
        data.persons.last().representativeEmbedding = std::move(embedding);
        addFace(data, person, photo);
        return data.persons.last();
    }

    // Finds the engine's current record by id, or gives null when the person is gone. The pointer
    // refers into the engine's list, so look it up again after an operation that changes people.
    const PersonRecord* stored(const QUuid& id) const
    {
        for (const PersonRecord& person : engine->scanData().persons) {
            if (person.id == id)
                return &person;
        }
        return nullptr;
    }
};

// An automatic name is "Person", one space and then digits up to the very end. The case with a
// trailing newline matters because a regular expression ending in $ would accept it.
TEST(AutomaticNameTest, MatchesTheWholeNameOnly)
{
    struct Case {
        const char* name;
        bool automatic;
    };
    for (const Case c : {Case{"Person 1", true}, Case{"Person 12345", true}, Case{"Person 7a", false},
                         Case{"person 7", false}, Case{"Person ", false}, Case{"Person", false},
                         Case{"Person  7", false}, Case{" Person 7", false}, Case{"Person 7\n", false},
                         Case{"My Person 7", false}, Case{"", false}}) {
        EXPECT_EQ(Engine::isAutomaticName(QString::fromUtf8(c.name)), c.automatic) << c.name;
    }
}

// The source's name is taken over only if it was chosen by hand and the target's is automatic:
// Alice into Person 3 gives Alice. In the other three combinations the target keeps its name, so a
// chosen name on the target is not lost.
TEST_F(PeopleOperationsTest, MergeAdoptsTheSourceNameOnlyIntoAnAutomaticTarget)
{
    struct Case {
        const char* source;
        const char* target;
        const char* result;
    };
    for (const Case c : {Case{"Person 12", "Person 3", "Person 3"}, Case{"Alice", "Person 3", "Alice"},
                         Case{"Person 12", "Bob", "Bob"}, Case{"Alice", "Bob", "Bob"}}) {
        LibraryScanData data;
        const PersonRecord source = personWith(data, QString::fromUtf8(c.source), 1, {1, 0});
        const PersonRecord target = personWith(data, QString::fromUtf8(c.target), 1, {0, 1});
        storeScanData(data);
        start().mergePerson(source, target);
        ASSERT_NE(stored(target.id), nullptr);
        EXPECT_EQ(stored(target.id)->name, QString::fromUtf8(c.result)) << c.source << " into " << c.target;
        EXPECT_EQ(stored(source.id), nullptr);
    }
}

// The merged embedding is the average weighted by face count: (3 * {1, 0} + 1 * {0, 1}) / 4 =
// {0.75, 0.25}. Both results are exact in binary, so the floats can be compared without a
// tolerance.
TEST_F(PeopleOperationsTest, MergeWeighsEmbeddingsByFaceCount)
{
    LibraryScanData data;
    const PersonRecord source = personWith(data, QStringLiteral("Person 2"), 3, {1, 0});
    const PersonRecord target = personWith(data, QStringLiteral("Person 1"), 1, {0, 1});
    // Three values against the two of the others, so this embedding cannot be averaged with
    // theirs.
    const PersonRecord shortOne = personWith(data, QStringLiteral("Person 3"), 2, {1, 0, 0});
    storeScanData(data);
    Engine& e = start();

    const qint64 revision = e.scanRevision();
    e.mergePerson(source, target);
    const PersonRecord* merged = stored(target.id);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->representativeEmbedding, (std::vector<float>{0.75f, 0.25f}));
    EXPECT_EQ(merged->faceCount, 4);
    EXPECT_EQ(merged->representativeAssetID, target.representativeAssetID);
    // one face moved, embedding, count, source removed
    EXPECT_EQ(e.scanRevision(), revision + 4);
    for (const FaceRecord& face : e.scanData().faces)
        EXPECT_NE(face.personID, source.id);
    // The merge has already saved its result when it returns.
    EXPECT_EQ(storedScanData(), e.scanData());

    // Lengths differ: the counts add up and the target's embedding stays.
    e.mergePerson(shortOne, *merged);
    EXPECT_EQ(stored(target.id)->representativeEmbedding, (std::vector<float>{0.75f, 0.25f}));
    // The earlier merge left 4, and this source adds 2.
    EXPECT_EQ(stored(target.id)->faceCount, 6);
}

TEST_F(PeopleOperationsTest, MergeUsesTheEngineRecordsNotTheCallersCopies)
{
    LibraryScanData data;
    const PersonRecord source = personWith(data, QStringLiteral("Person 2"), 3, {1, 0});
    const PersonRecord target = personWith(data, QStringLiteral("Person 1"), 1, {0, 1});
    storeScanData(data);
    Engine& e = start();

    // Each altered field would show if it were used. "Old name" would replace the automatic
    // "Person 1", a count of 100 would give 101 faces, and {5, 5} would average to {2, 1.25}.
    PersonRecord staleSource = source;
    staleSource.name = QStringLiteral("Old name");
    staleSource.faceCount = 100;
    PersonRecord staleTarget = target;
    staleTarget.representativeEmbedding = {5, 5};
    e.mergePerson(staleSource, staleTarget);
    const PersonRecord* merged = stored(target.id);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->name, "Person 1");
    EXPECT_EQ(merged->faceCount, 4);
    EXPECT_EQ(merged->representativeEmbedding, (std::vector<float>{0.75f, 0.25f}));
}

TEST_F(PeopleOperationsTest, MergeIntoItselfOrAnUnknownPersonChangesNothing)
{
    LibraryScanData data;
    const PersonRecord one = personWith(data, QStringLiteral("Person 1"), 1, {1, 0});
    storeScanData(data);
    Engine& e = start();
    // The file is removed after start-up so that its absence at the end proves that none of these
    // calls saved anything.
    QFile::remove(scanDataFilePath());
    const LibraryScanData before = e.scanData();

    e.mergePerson(one, one);
    PersonRecord unknown = one;
    unknown.id = QUuid::createUuid();
    e.mergePerson(unknown, one);
    e.mergePerson(one, unknown);
    e.renamePerson(unknown.id, QStringLiteral("Nobody"));
    EXPECT_EQ(e.scanData(), before);
    EXPECT_FALSE(scanDataFileExists());
}

TEST_F(PeopleOperationsTest, RenameStoresTheTextUnchanged)
{
    LibraryScanData data;
    const PersonRecord one = personWith(data, QStringLiteral("Person 1"), 1, {1, 0});
    storeScanData(data);
    Engine& e = start();
    // Surrounding spaces are not trimmed and an empty name is accepted. A null QString equals an
    // empty one, so the check holds whichever of the two is read back.
    for (const QString& name : {QStringLiteral("  Ann "), QString()}) {
        e.renamePerson(one.id, name);
        EXPECT_EQ(e.people().at(0).name, name);
        EXPECT_EQ(storedScanData().persons.at(0).name, name);
    }
}

// Deleting removes the person and their faces but leaves the photos' facts and scanned marks
// alone. Ben's face on the shared photo stays, since faces are removed by person and not by photo.
TEST_F(PeopleOperationsTest, DeletingAPersonKeepsTheirPhotosScanned)
{
    LibraryScanData data;
    addPhoto(data, QStringLiteral("photos:alone"), photos);
    addPhoto(data, QStringLiteral("photos:group"), photos);
    const PersonRecord ann = addPerson(data, QStringLiteral("Ann"), QStringLiteral("photos:alone"));
    const PersonRecord ben = addPerson(data, QStringLiteral("Ben"), QStringLiteral("photos:group"));
    addFace(data, ann, QStringLiteral("photos:alone"));
    addFace(data, ann, QStringLiteral("photos:group"));
    addFace(data, ben, QStringLiteral("photos:group"));
    storeScanData(data);
    Engine& e = start();

    const qint64 revision = e.scanRevision();
    e.deletePerson(ann.id);
    // One change is for the faces and one for the person.
    EXPECT_EQ(e.scanRevision(), revision + 2);
    ASSERT_EQ(e.scanData().faces.size(), 1);
    EXPECT_EQ(e.scanData().faces.at(0).personID, ben.id);
    ASSERT_EQ(e.people().size(), 1);
    EXPECT_TRUE(e.scanData().scannedAssetIDs.contains(QStringLiteral("photos:alone")));
    EXPECT_TRUE(e.scanData().assetInfo.contains(QStringLiteral("photos:alone")));
    EXPECT_EQ(storedScanData(), e.scanData());

    // Unknown ids still count as two changes and save.
    QFile::remove(scanDataFilePath());
    e.deletePerson(QUuid::createUuid());
    EXPECT_EQ(e.scanRevision(), revision + 4);
    EXPECT_TRUE(scanDataFileExists());
}

// Ann is on two library photos and on the hidden one, Ben shares photos:1 with her, and Person 2
// has no visible photo at all. This makes each query show whether it leaves out hidden photos.
TEST_F(PeopleOperationsTest, ListsAndCountsFollowTheVisiblePhotos)
{
    const QString hiddenFolder = makeFolder(QStringLiteral("Hidden"));
    storeSources({folderSource(hiddenFolder, false)});
    LibraryScanData data;
    const QString hidden = fileId(makeFile(QStringLiteral("Hidden/a.jpg")));
    addPhoto(data, QStringLiteral("photos:1"), photos);
    addPhoto(data, QStringLiteral("photos:2"), photos);
    addPhoto(data, hidden, QStringLiteral("Hidden"));
    const PersonRecord ann = addPerson(data, QStringLiteral("Person 1"), QStringLiteral("photos:2"));
    const PersonRecord ben = addPerson(data, QStringLiteral("Ben"), QStringLiteral("photos:1"));
    const PersonRecord onlyHidden = addPerson(data, QStringLiteral("Person 2"), hidden);
    addFace(data, ann, QStringLiteral("photos:2"));
    addFace(data, ann, QStringLiteral("photos:1"));
    addFace(data, ann, QStringLiteral("photos:1")); // two faces on one photo
    addFace(data, ann, hidden);
    addFace(data, ben, QStringLiteral("photos:1"));
    addFace(data, onlyHidden, hidden);
    addFace(data, onlyHidden, QStringLiteral("photos:lost")); // no facts: never visible
    storeScanData(data);
    Engine& e = start();

    // The photos follow the order of Ann's faces, not of the photos, and photos:1 appears once
    // despite her two faces on it.
    EXPECT_EQ(e.photoIdentifiers(ann.id), QStringList({QStringLiteral("photos:2"), QStringLiteral("photos:1")}));
    // Ann has three faces on visible photos and Ben has one. The two on the hidden photo and the
    // one without facts do not count.
    EXPECT_EQ(e.visibleFaceCount(), 4);
    EXPECT_EQ(e.unnamedPeopleCount(), 1); // Person 2 is not visible
    // Only photos:1 counts. Ann also shares the hidden photo with Person 2, but that one is left
    // out.
    EXPECT_EQ(e.photosWithOtherPeopleCount(ann.id), 1);
    EXPECT_EQ(e.photosWithOtherPeopleCount(ben.id), 1);

    const auto faces = e.facesByPhoto({ann.id, onlyHidden.id});
    EXPECT_EQ(faces.keys().size(), 2);
    // Both faces are Ann's. Ben's face on the same photo is missing because he was not asked for.
    EXPECT_EQ(faces.value(QStringLiteral("photos:1")).size(), 2);
    EXPECT_FALSE(faces.contains(hidden));

    EXPECT_TRUE(e.photoIdentifiers(onlyHidden.id).isEmpty());
    EXPECT_EQ(e.photosWithOtherPeopleCount(onlyHidden.id), 0);
    EXPECT_TRUE(e.facesByPhoto({onlyHidden.id}).isEmpty());
}
