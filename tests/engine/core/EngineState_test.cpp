/*
 * These tests run the scan view model against stored sources, settings and scan data, and check
 * the state it exposes. A test writes its input through the fixture first and then calls start(),
 * because start-up is where the stored state is read. From there the enabled source labels decide
 * which photos are visible, and people, photo counts and face counts are derived from those
 * photos. Later steps change sources, labels or data on the running engine and check the derived
 * values, the revision number and what was written back.
 */
#include "engine/EngineFixture.h"

#include "services/storage/ScanSourceStore.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Serves both as the source label put on library photos in the test data and as the one label
// enabled when nothing is stored.
const QString photos = QStringLiteral("Apple Photos Library");

using Engine = FullLibraryScanViewModel;

} // namespace

class EngineStateTest : public EngineFixture {};

TEST_F(EngineStateTest, StartsWithTheInitialStateWhenNothingIsStored)
{
    Engine& e = start();
    EXPECT_EQ(e.statusText(), "Not started");
    EXPECT_FALSE(e.isScanning());
    EXPECT_TRUE(e.photosLibraryEnabled());
    EXPECT_EQ(e.enabledSourceLabels(), Engine::LabelSet({photos}));
    EXPECT_TRUE(e.people().isEmpty());
    EXPECT_TRUE(e.folderSources().isEmpty());
    EXPECT_FALSE(e.lastScanDate().has_value());
    EXPECT_EQ(e.scanRevision(), 0);
    EXPECT_EQ(e.nextPersonNumber(), 1);
    // With nothing stored the checkpoint date is the start time, while the last scan date above
    // has no value. Exact equality works because the time comes from the fixture's clock.
    EXPECT_EQ(e.lastCheckpointDate(), clock->now());
    EXPECT_EQ(e.scanData().schemaVersion, 2);
}

// Which photos count rests on the stored labels alone: not on scannedAssetIDs, the
// sources' own flags or the library flag.
struct VisibilityCase {
    const char* name;
    // No value means the settings key is never written, so the labels come from the source and
    // library flags. An empty list is written as such and means that no label is enabled.
    std::optional<QStringList> storedLabels;
    bool libraryEnabled;
    bool holidayEnabled;
    // Counts only the two photos that have facts, so 2 is the highest possible value.
    int visiblePhotos;
    // Also the expected size of photoCounts(), which has no entry for a person without a visible
    // photo.
    int people;
};

class EngineVisibilityTest : public EngineFixture, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(EngineVisibilityTest, FollowsTheEnabledLabels)
{
    const VisibilityCase& c = GetParam();
    const QString holiday = makeFolder(QStringLiteral("Holiday"));
    // The folder source is stored even when it is switched off, so a stored label can still refer
    // to it.
    storeSources({folderSource(holiday, c.holidayEnabled)});
    settings->setBool(QStringLiteral("Trelvane.photosLibraryEnabled"), c.libraryEnabled);
    if (c.storedLabels)
        settings->setStringList(QStringLiteral("Trelvane.enabledSourceLabels"), *c.storedLabels);

    LibraryScanData data;
    const QString libraryPhoto = QStringLiteral("photos:A");
    const QString holidayPhoto = fileId(makeFile(QStringLiteral("Holiday/a.jpg")));
    addPhoto(data, libraryPhoto, photos);
    addPhoto(data, holidayPhoto, QStringLiteral("Holiday"));
    // Scanned, but its facts are missing: never visible, its faces count for nobody.
    data.scannedAssetIDs.insert(QStringLiteral("photos:lost"));
    const PersonRecord ann = addPerson(data, QStringLiteral("Ann"), libraryPhoto);
    const PersonRecord ben = addPerson(data, QStringLiteral("Ben"), holidayPhoto);
    // Ghost has a person record and a face, but the only photo has no facts. The person must
    // therefore appear neither in people() nor in photoCounts(), whichever labels are enabled.
    const PersonRecord ghost = addPerson(data, QStringLiteral("Ghost"), QStringLiteral("photos:lost"));
    addFace(data, ann, libraryPhoto);
    addFace(data, ben, holidayPhoto);
    addFace(data, ghost, QStringLiteral("photos:lost"));
    storeScanData(data);

    Engine& e = start();
    EXPECT_EQ(e.visiblePhotoCount(), c.visiblePhotos);
    EXPECT_EQ(e.people().size(), c.people);
    EXPECT_EQ(e.photoCounts().size(), c.people);
    EXPECT_FALSE(e.isVisible(QStringLiteral("photos:lost")));
    EXPECT_FALSE(e.photoCounts().contains(ghost.id));
}

// Ann is on the library photo and Ben on the Holiday photo, so hiding one photo also hides one
// person. In missingWithSourceOff the flags leave only the library label, giving Ann alone: 1
// photo, 1 person. In storedLabelsWinOverFlags the flags say the same, but the stored label is
// Holiday, so Ben's photo is the visible one even though its source is off.
INSTANTIATE_TEST_SUITE_P(
    Labels, EngineVisibilityTest,
    ::testing::Values(
        VisibilityCase{"missingGivesEnabledSources", std::nullopt, true, true, 2, 2},
        VisibilityCase{"missingWithSourceOff", std::nullopt, true, false, 1, 1},
        VisibilityCase{"missingWithLibraryOff", std::nullopt, false, true, 1, 1},
        VisibilityCase{"emptyArrayHidesEverything", QStringList{}, true, true, 0, 0},
        VisibilityCase{"storedLabelsWinOverFlags", QStringList{QStringLiteral("Holiday")}, true, false, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineStateTest, PhotoCountsCountDistinctVisiblePhotosAndKeepStoredOrder)
{
    const QString folder = makeFolder(QStringLiteral("Pics"));
    storeSources({folderSource(folder)});
    LibraryScanData data;
    const QString a = fileId(makeFile(QStringLiteral("Pics/a.jpg")));
    const QString b = fileId(makeFile(QStringLiteral("Pics/b.jpg")));
    addPhoto(data, a, QStringLiteral("Pics"));
    addPhoto(data, b, QStringLiteral("Pics"));
    // Zed is stored before Amy, while Amy's face is stored before Zed's. Sorting by name or by
    // first face would put Amy first, so the order check below can tell these apart from the
    // stored order.
    const PersonRecord zed = addPerson(data, QStringLiteral("Zed"), a);
    const PersonRecord amy = addPerson(data, QStringLiteral("Amy"), b);
    addFace(data, amy, b);
    addFace(data, zed, a);
    addFace(data, zed, a); // twice on one photo
    addFace(data, zed, b);
    storeScanData(data);

    Engine& e = start();
    ASSERT_EQ(e.people().size(), 2);
    EXPECT_EQ(e.people().at(0).name, "Zed"); // persons' order, not the faces'
    // Zed has three faces, two on a and one on b, which makes two distinct photos.
    EXPECT_EQ(e.photoCounts().value(zed.id), 2);
    EXPECT_EQ(e.photoCounts().value(amy.id), 1);
}

// Switching a source off changes only its flag. Visibility follows the labels, which are rebuilt
// from the flags when saveEnabledSourceLabels() is called.
TEST_F(EngineStateTest, UntickedSourceStaysVisibleUntilTheLabelsAreSaved)
{
    const QString folder = makeFolder(QStringLiteral("Pics"));
    FolderSource source = folderSource(folder);
    storeSources({source});
    LibraryScanData data;
    const QString a = fileId(makeFile(QStringLiteral("Pics/a.jpg")));
    addPhoto(data, a, QStringLiteral("Pics"));
    addFace(data, addPerson(data, QStringLiteral("Person 1"), a), a);
    storeScanData(data);

    Engine& e = start();
    e.setFolderSource(source.id, false);
    EXPECT_TRUE(e.isVisible(a));
    EXPECT_EQ(e.people().size(), 1);

    // The spy is created after the source was switched off, so it counts only the signals sent by
    // saving the labels.
    QSignalSpy peopleSpy(&e, &Engine::peopleChanged);
    const qint64 revision = e.scanRevision();
    e.saveEnabledSourceLabels();
    EXPECT_FALSE(e.isVisible(a));
    EXPECT_TRUE(e.people().isEmpty());
    EXPECT_EQ(peopleSpy.count(), 1);
    // Saving the labels counts as one revision although no scan data changed, because values
    // tallied per revision depend on the labels too.
    EXPECT_EQ(e.scanRevision(), revision + 1);
    // Hiding a photo does not delete it: its facts stay in the scan data.
    EXPECT_TRUE(e.scanData().assetInfo.contains(a));
    EXPECT_EQ(settings->stringListValue(QStringLiteral("Trelvane.enabledSourceLabels")), QStringList{photos});

    // The stored labels are what the next start-up shows.
    Engine& restarted = start();
    EXPECT_FALSE(restarted.isVisible(a));
}

// A value of the wrong type is ignored, not converted. The text "no" does not switch the library
// off, and the text "Pics" does not become a list with one label.
TEST_F(EngineStateTest, WrongTypesInSettingsFallBackToDefaults)
{
    settings->setString(QStringLiteral("Trelvane.photosLibraryEnabled"), QStringLiteral("no"));
    settings->setString(QStringLiteral("Trelvane.enabledSourceLabels"), QStringLiteral("Pics"));
    Engine& e = start();
    EXPECT_TRUE(e.photosLibraryEnabled());
    EXPECT_EQ(e.enabledSourceLabels(), Engine::LabelSet({photos}));
}

// Five sources cover the outcomes of opening a folder: it opens, it opens from a stale bookmark,
// it is gone, access is refused, or it opens but cannot be listed. The last three need
// reconnecting; a stale bookmark does not, since it is renewed during the restore.
TEST_F(EngineStateTest, FolderAccessIsRestoredBeforeTheFirstScreen)
{
    const QString good = makeFolder(QStringLiteral("Good"));
    const QString stale = makeFolder(QStringLiteral("Stale"));
    const QString refused = makeFolder(QStringLiteral("Refused"));
    const QString unlistable = makeFolder(QStringLiteral("Unlistable"));
    const FolderSource goodSource = folderSource(good);
    const FolderSource staleSource = folderSource(stale, false); // disabled ones are opened too
    // This folder is never created, so its path does not exist on disk.
    const FolderSource goneSource = folderSource(dir.filePath(QStringLiteral("Gone")));
    const FolderSource refusedSource = folderSource(refused);
    const FolderSource unlistableSource = folderSource(unlistable);
    storeSources({goodSource, staleSource, goneSource, refusedSource, unlistableSource});
    // Staleness is keyed by bookmark data, while refusal and failed listing are keyed by folder
    // path.
    access->stale.insert(staleSource.bookmarkData);
    access->refused.insert(refused);
    access->unlistable.insert(unlistable);

    Engine& e = start();
    EXPECT_EQ(e.sourcesNeedingReconnect(),
              Engine::UuidSet({goneSource.id, refusedSource.id, unlistableSource.id}));
    EXPECT_EQ(e.activeFolderAccess().value(goodSource.id), good);
    EXPECT_EQ(e.activeFolderAccess().value(staleSource.id), stale);
    EXPECT_FALSE(e.activeFolderAccess().contains(goneSource.id));
    // A folder that opened but could not be listed has its access stopped again.
    EXPECT_EQ(access->stopped, QStringList{unlistable});

    // The stale bookmark was made again and all sources stored.
    ASSERT_EQ(e.folderSources().size(), 5);
    // Index 1 is the stale source: renewing replaces its bookmark in place and keeps the order of
    // the sources. The good source at index 0 keeps the bookmark it had.
    EXPECT_EQ(e.folderSources().at(1).bookmarkData, QByteArray("fresh:") + stale.toUtf8());
    EXPECT_EQ(e.folderSources().at(0).bookmarkData, goodSource.bookmarkData);
    EXPECT_EQ(ScanSourceStore(*settings, QStringLiteral("Trelvane.folderSources")).load(), e.folderSources());

    // A folder that comes back is opened by the next restore; one that goes is dropped.
    access->unlistable.clear();
    // The good folder is already open at this point, so the second restore has to check open
    // folders again and not just retry the failed ones.
    access->unlistable.insert(good);
    e.restoreFolderAccess();
    EXPECT_FALSE(e.sourcesNeedingReconnect().contains(unlistableSource.id));
    EXPECT_TRUE(e.sourcesNeedingReconnect().contains(goodSource.id));
    EXPECT_FALSE(e.activeFolderAccess().contains(goodSource.id));
}

// The counts are tallied once per revision; every change of the data or of the enabled
// labels must still show in them at once.
TEST_F(EngineStateTest, CountsFollowEveryChangeOfTheDataAndTheLabels)
{
    const QString folder = makeFolder(QStringLiteral("Pics"));
    const FolderSource pics = folderSource(folder);
    storeSources({pics});
    LibraryScanData data;
    const QString a = fileId(makeFile(QStringLiteral("Pics/a.jpg")));
    const QString b = fileId(makeFile(QStringLiteral("Pics/b.jpg")));
    addPhoto(data, a, QStringLiteral("Pics"));
    addPhoto(data, b, QStringLiteral("Pics"));
    addPhoto(data, QStringLiteral("photos:1"), photos);
    const PersonRecord ann = addPerson(data, QStringLiteral("Ann"), a);
    addFace(data, ann, a);
    addFace(data, ann, a);
    addFace(data, ann, QStringLiteral("photos:1"));
    storeScanData(data);
    Engine& e = start();

    // The four counts are compared as one value, so each step checks that they all moved together.
    struct Counts {
        int photos, faces, pics, library;
        bool operator==(const Counts&) const = default;
    };
    const auto counts = [&] {
        return Counts{e.visiblePhotoCount(), e.visibleFaceCount(), e.photoCount(QStringLiteral("Pics")),
                      e.photoCount(photos)};
    };
    // Photos a, b and photos:1 are visible. Ann has two faces on a and one on photos:1, which
    // makes three faces; Pics holds two photos and the library one.
    EXPECT_EQ(counts(), (Counts{3, 3, 2, 1}));
    // The repeat with no change in between checks that a second read of the tallied counts gives
    // the same answer.
    EXPECT_EQ(counts(), (Counts{3, 3, 2, 1}));

    QSignalSpy changed(&e, &Engine::scanDataChanged);
    e.removeAssets({a});
    // At least one signal is required; the exact number is left open.
    EXPECT_GE(changed.count(), 1);
    // Removing a takes its two faces with it: 3 - 2 leaves one face, on photos:1.
    EXPECT_EQ(counts(), (Counts{2, 1, 1, 1}));

    e.setFolderSource(pics.id, false);
    e.saveEnabledSourceLabels();
    // With Pics disabled b is hidden as well, leaving the library photo and its single face.
    EXPECT_EQ(counts(), (Counts{1, 1, 0, 1}));

    e.resetAllScanData();
    EXPECT_EQ(counts(), (Counts{0, 0, 0, 0}));
}

// The window starts the engine later, reading and checking on a worker; the engine it ends
// with is the one a start here and now makes.
TEST_F(EngineStateTest, StartingLaterEndsWhereStartingNowDoes)
{
    const QString pics = makeFolder(QStringLiteral("Pics"));
    const FolderSource lost = folderSource(makeFolder(QStringLiteral("Lost")));
    storeSources({folderSource(pics), lost});
    access->unresolvable.insert(lost.bookmarkData);
    LibraryScanData data;
    const QString kept = fileId(makeFile(QStringLiteral("Pics/kept.jpg")));
    // No file is created for this path, so the data describes a photo that is missing on disk.
    // Start-up must keep it.
    const QString gone = fileId(pics + QStringLiteral("/gone.jpg"));
    addPhoto(data, kept, QStringLiteral("Pics"));
    addPhoto(data, gone, QStringLiteral("Pics"));
    addPhoto(data, QStringLiteral("photos:1"), photos);
    // The label belongs to no stored source, and this entry too has to survive start-up.
    addPhoto(data, fileId(QStringLiteral("/elsewhere/orphan.jpg")), QStringLiteral("Removed Source"));
    const PersonRecord ann = addPerson(data, QStringLiteral("Ann"), gone);
    addFace(data, ann, gone);
    addFace(data, ann, kept);
    const PersonRecord bo = addPerson(data, QStringLiteral("Bo"), QStringLiteral("photos:1"));
    addFace(data, bo, QStringLiteral("photos:1"));
    storeScanData(data);

    Engine& now = start();
    // The results are copied because the first engine is destroyed below, before they are
    // compared.
    const LibraryScanData nowData = now.scanData();
    const auto nowPeople = now.people();
    const auto nowCounts = now.photoCounts();
    const auto nowReconnect = now.sourcesNeedingReconnect();
    const int nowVisible = now.visiblePhotoCount();
    ASSERT_EQ(nowData, data) << "start-up removes nothing";
    engine.reset();
    // The same data is stored again so that both engines start from equal input.
    storeScanData(data);

    engine = std::make_unique<Engine>(collaborators(), Engine::StartUp::later);
    Engine& later = *engine;
    EXPECT_FALSE(later.hasStarted());
    EXPECT_TRUE(later.scanData().assetInfo.isEmpty()) << "nothing is read in the constructor";
    auto starting = later.startUp();
    // Waiting this way keeps the event loop running, so work handed back from the worker can be
    // processed. The test fails if start-up has not finished within 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.hasStarted(); }, 10000));
    EXPECT_EQ(later.scanData(), nowData);
    EXPECT_EQ(later.people(), nowPeople);
    EXPECT_EQ(later.photoCounts(), nowCounts);
    EXPECT_EQ(later.sourcesNeedingReconnect(), nowReconnect);
    EXPECT_EQ(later.visiblePhotoCount(), nowVisible);
    // Ann's photos come in the order of her faces, and the one whose file is missing is still
    // listed first.
    EXPECT_EQ(later.firstPhotoIdentifiers(ann.id), (QStringList{gone, kept}));
}
