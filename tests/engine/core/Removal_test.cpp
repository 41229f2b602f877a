#include "engine/EngineFixture.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>

namespace {
using Engine = FullLibraryScanViewModel;
const QString photos = QStringLiteral("Apple Photos Library");
const QRectF boxA(0.1, 0.1, 0.2, 0.2);
const QRectF boxB(0.5, 0.5, 0.3, 0.3);
} // namespace

class RemovalTest : public EngineFixture {
protected:
    // Ann and Ben both have their picture on photos:1; Ann's earliest other face has a box,
    // Ben's has none.
    void storeAnnAndBen()
    {
        LibraryScanData data;
        for (const char* id : {"photos:1", "photos:2", "photos:3", "photos:4"})
            addPhoto(data, QString::fromLatin1(id), photos);
        const PersonRecord withBox = addPerson(data, QStringLiteral("Ann"), QStringLiteral("photos:1"), boxA);
        const PersonRecord withoutBox = addPerson(data, QStringLiteral("Ben"), QStringLiteral("photos:1"), boxA);
        addFace(data, withBox, QStringLiteral("photos:1"), boxA);
        addFace(data, withoutBox, QStringLiteral("photos:1"), boxA);
        addFace(data, withoutBox, QStringLiteral("photos:3")); // earliest remaining, no box
        addFace(data, withBox, QStringLiteral("photos:2"), boxB);  // earliest remaining
        addFace(data, withBox, QStringLiteral("photos:3"), boxA);
        storeScanData(data);
    }

    static void expectPhotoOneRemoved(const Engine& e)
    {
        const auto& persons = e.scanData().persons;
        ASSERT_EQ(persons.size(), 2);
        EXPECT_EQ(persons.at(0).representativeAssetID, "photos:2");
        EXPECT_EQ(persons.at(0).representativeFaceBox, boxB);
        EXPECT_EQ(persons.at(1).representativeAssetID, "photos:3");
        EXPECT_FALSE(persons.at(1).representativeFaceBox.has_value());
        EXPECT_EQ(persons.at(0).faceCount, 1); // counts and embeddings are left alone
        EXPECT_EQ(e.scanData().faces.size(), 3);
        EXPECT_FALSE(e.scanData().scannedAssetIDs.contains(QStringLiteral("photos:1")));
    }
};

// Removed on the GUI thread, or worked out on a worker and swapped in: the same effects.
class RemovalOnEitherThread : public RemovalTest, public testing::WithParamInterface<bool> {};

TEST_P(RemovalOnEitherThread, RepresentativeMovesToTheEarliestRemainingFace)
{
    storeAnnAndBen();
    Engine& e = start();
    const qint64 revision = e.scanRevision();
    const QSet<QString> removed{QStringLiteral("photos:1")};
    if (GetParam())
        QCoro::waitFor(e.removeAssetsOffMain(removed));
    else
        e.removeAssets(removed);

    expectPhotoOneRemoved(e);
    // identifiers + one per identifier + faces + two per moved representative
    EXPECT_EQ(e.scanRevision(), revision + 1 + 1 + 1 + 4);
    EXPECT_EQ(storedScanData(), e.scanData());
}

INSTANTIATE_TEST_SUITE_P(Removal, RemovalOnEitherThread, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "OffMain" : "Here"; });

// Applied as worked out, the removal would bring back the faces of the photo removed while
// it was under way.
TEST_F(RemovalTest, ARemovalWorkedOutOnDataThatChangedMeanwhileIsDoneAgainOnTheCurrentData)
{
    storeAnnAndBen();
    Engine& e = start();
    auto removing = e.removeAssetsOffMain({QStringLiteral("photos:1")});
    e.removeAssets({QStringLiteral("photos:3")});
    QCoro::waitFor(std::move(removing));

    const auto& persons = e.scanData().persons;
    ASSERT_EQ(persons.size(), 1); // Ben had faces on photos 1 and 3 only
    EXPECT_EQ(persons.at(0).representativeAssetID, "photos:2");
    ASSERT_EQ(e.scanData().faces.size(), 1);
    EXPECT_EQ(e.scanData().faces.at(0).assetLocalIdentifier, "photos:2");
    EXPECT_EQ(storedScanData(), e.scanData());
}

TEST_F(RemovalTest, PeopleAreDroppedOnlyWhenFacelessAndTheirRepresentativeWent)
{
    LibraryScanData data;
    for (const char* id : {"photos:1", "photos:2", "photos:3"})
        addPhoto(data, QString::fromLatin1(id), photos);
    const PersonRecord gone = addPerson(data, QStringLiteral("Gone"), QStringLiteral("photos:1"));
    const PersonRecord keptFaceless = addPerson(data, QStringLiteral("Kept"), QStringLiteral("photos:3"));
    const PersonRecord other = addPerson(data, QStringLiteral("Other"), QStringLiteral("photos:3"));
    addFace(data, gone, QStringLiteral("photos:1"));
    addFace(data, gone, QStringLiteral("photos:2"));
    addFace(data, keptFaceless, QStringLiteral("photos:2"));
    addFace(data, other, QStringLiteral("photos:3"));
    storeScanData(data);

    Engine& e = start();
    QSignalSpy peopleSpy(&e, &Engine::peopleChanged);
    e.removeAssets({QStringLiteral("photos:1"), QStringLiteral("photos:2")});

    QStringList names;
    for (const PersonRecord& person : e.scanData().persons)
        names << person.name;
    EXPECT_EQ(names, QStringList({QStringLiteral("Kept"), QStringLiteral("Other")}));
    // The faceless person stays stored but is not shown.
    ASSERT_EQ(e.people().size(), 1);
    EXPECT_EQ(e.people().at(0).id, other.id);
    EXPECT_EQ(peopleSpy.count(), 1); // rebuilt once for the whole removal
}

TEST_F(RemovalTest, AnEmptyRemovalChangesAndSavesNothing)
{
    LibraryScanData data;
    addPhoto(data, QStringLiteral("photos:1"), photos);
    storeScanData(data);
    Engine& e = start();
    QFile::remove(scanDataFilePath());
    const qint64 revision = e.scanRevision();

    e.removeAssets({});
    EXPECT_FALSE(scanDataFileExists());
    EXPECT_EQ(e.scanRevision(), revision);
}

// Start-up removes nothing: a file that is missing is looked for by the next scan, and the
// photos of a label that no source carries (the settings lost it, say) stay out of sight
// until a source of that name is back.
TEST_F(RemovalTest, StartUpKeepsMissingFilesAndPhotosOfUnknownSources)
{
    const QString pics = makeFolder(QStringLiteral("Pics"));
    const QString off = makeFolder(QStringLiteral("Off"));
    storeSources({folderSource(pics), folderSource(off, false)});
    settings->setStringList(QStringLiteral("Trelvane.enabledSourceLabels"), {QStringLiteral("Pics"), QStringLiteral("Removed"), photos});
    LibraryScanData data;
    const QString deleted = fileId(pics + QStringLiteral("/deleted.jpg"));
    const QString offPhoto = fileId(makeFile(QStringLiteral("Off/a.jpg")));
    const QString orphan = fileId(makeFile(QStringLiteral("Removed/a.jpg")));
    addPhoto(data, deleted, QStringLiteral("Pics"));
    addPhoto(data, offPhoto, QStringLiteral("Off"));
    addPhoto(data, orphan, QStringLiteral("Removed"));
    addPhoto(data, QStringLiteral("photos:1"), photos);
    const PersonRecord person = addPerson(data, QStringLiteral("Ann"), orphan);
    addFace(data, person, orphan);
    storeScanData(data);

    Engine& e = start();
    EXPECT_EQ(e.scanData(), data);
    EXPECT_EQ(e.enabledSourceLabels(), Engine::LabelSet({QStringLiteral("Pics"), photos}));
    EXPECT_FALSE(e.isVisible(orphan));
    EXPECT_TRUE(e.people().isEmpty());
    EXPECT_EQ(storedScanData(), data);
}
