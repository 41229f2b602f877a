#include "ScanFixture.h"

#include "engine/PeopleCounting.h"
#include "engine/SourceTallies.h"

#include <QFile>

namespace {

// The engine's counts and people against a count made afresh from its scan data: they must
// agree after every operation, whatever the engine kept up to date along the way.
void expectCountsMatchARecount(const FullLibraryScanViewModel& e, const char* after)
{
    SCOPED_TRACE(after);
    const PeopleCounting::Counts people = PeopleCounting::countAll(e.scanData(), e.enabledSourceLabels());
    EXPECT_EQ(e.photoCounts(), people.photoCounts);
    EXPECT_EQ(e.people(), people.people);
    for (const PersonRecord& person : e.people())
        EXPECT_EQ(e.firstPhotoIdentifiers(person.id), e.photoIdentifiers(person.id).mid(0, PeopleCounting::firstPhotoCount))
            << person.name.toStdString();
    const SourceTallies recount(e.scanData());
    EXPECT_EQ(e.visiblePhotoCount(), recount.scannedPhotos(e.enabledSourceLabels()));
    EXPECT_EQ(e.visibleFaceCount(), recount.faces(e.enabledSourceLabels()));
    QSet<QString> labels = e.enabledSourceLabels();
    for (const ScannedAssetInfo& info : e.scanData().assetInfo)
        labels.insert(info.sourceLabel);
    for (const QString& label : std::as_const(labels))
        EXPECT_EQ(e.photoCount(label), e.enabledSourceLabels().contains(label) ? recount.photos(label) : 0)
            << label.toStdString();
    const QStringList shown = e.librarySourceLabels();
    EXPECT_EQ(QSet<QString>(shown.cbegin(), shown.cend()), recount.carriedLabels() & e.enabledSourceLabels());
}

} // namespace

TEST_F(ScanFixture, CountsAndPeopleFollowEveryOperationWithoutARecount)
{
    const QString folder = makeImageFolder(QStringLiteral("Trips"), {10, 20, 30, 40});
    makeImageFolder(QStringLiteral("Old"), {50});
    // Stored beforehand: a scanned photo with two faces, faces on a photo without facts,
    // and a photo with a face and facts of another source but not marked scanned, which the
    // scan analyses afresh under its own source.
    LibraryScanData data;
    const QString kept = fileId(makeFile(QStringLiteral("Trips/kept.jpg")));
    addPhoto(data, kept, QStringLiteral("Trips"));
    const PersonRecord ann = addPerson(data, QStringLiteral("Ann"), kept);
    addFace(data, ann, kept);
    addFace(data, ann, kept);
    addFace(data, ann, QStringLiteral("file:/nowhere/without facts.jpg"));
    const QString redone = fileId(folder + QStringLiteral("/photo-40.png"));
    // A stale face on the name a photo is renamed to: Ann is then on one photo fewer.
    addFace(data, ann, fileId(folder + QStringLiteral("/renamed.png")));
    data.assetInfo.insert(redone, ScannedAssetInfo{QStringLiteral("Old")});
    addFace(data, ann, redone);
    storeScanData(data);
    auto& e = startScanEngine();
    expectCountsMatchARecount(e, "start-up");

    ASSERT_TRUE(runScanToEnd());
    ASSERT_EQ(e.visiblePhotoCount(), 6);
    expectCountsMatchARecount(e, "the scan");
    DetectedFace face;
    face.embedding.assign(FakeAnalyzer::embeddingLength, 0.5f);
    e.assignFaces({face, face, face}, kept);
    expectCountsMatchARecount(e, "three faces assigned at once");
    e.renamePerson(ann.id, QStringLiteral("Annie"));
    expectCountsMatchARecount(e, "a person renamed");

    const QString renamed = fileId(folder + QStringLiteral("/photo-10.png"));
    e.assignFaces({face}, renamed);
    const auto result = e.renamePhoto(renamed, QStringLiteral("renamed"));
    ASSERT_TRUE(std::holds_alternative<QString>(result));
    expectCountsMatchARecount(e, "a photo rename");

    const QList<PersonRecord> people = e.people();
    ASSERT_GE(people.size(), 3);
    e.mergePerson(people[1], people[0]);
    expectCountsMatchARecount(e, "a merge");
    e.deletePerson(ann.id);
    expectCountsMatchARecount(e, "a person deleted");

    e.removeAssets({redone, fileId(folder + QStringLiteral("/photo-20.png")), QStringLiteral("file:/not/stored.jpg")});
    expectCountsMatchARecount(e, "a removal");

    e.resetAllScanData();
    expectCountsMatchARecount(e, "a reset");
}
