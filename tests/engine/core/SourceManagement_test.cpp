/*
 * Runs the engine's operations on sources (listing, adding, reconnecting, removing, resetting) on
 * real folders in the test's directory. A test first stores its sources and scan data, then calls
 * start, because the engine picks them up there. Folder dialogs are replaced by a chooser that
 * takes its replies in order from `answers`, and a fake access object can refuse bookmarks or
 * opening. Results are checked both in the running engine and in what was saved, by reading the
 * settings and the scan file again or by starting a second engine.
 */
#include "engine/EngineFixture.h"

#include "services/images/ImageCache.h"
#include "services/storage/ScanSourceStore.h"

#include <QCoroTask>
#include <QFile>

namespace {
using Engine = FullLibraryScanViewModel;
// The label of library photos. Some tests also use it as a folder name, to make a folder's label
// collide with the library's.
const QString photos = QStringLiteral("Apple Photos Library");

// The fake chooser answers without suspending, so these tasks are done when they return.
void finish(QCoro::Task<> task)
{
    // A failed ASSERT leaves only this helper. The calling test goes on and reports its own checks
    // as well.
    ASSERT_TRUE(task.isReady());
}

} // namespace

class SourceManagementTest : public EngineFixture {
protected:
    // Reads the settings through a store of its own, so comparing it with the engine's list shows
    // what was saved and not only what is in memory.
    QList<FolderSource> storedSources() const
    {
        return ScanSourceStore(*settings, QStringLiteral("Trelvane.folderSources")).load();
    }
};

TEST_F(SourceManagementTest, PerSourceCountsAndListsFollowTheEnabledLabels)
{
    const QString pics = makeFolder(QStringLiteral("Pics"));
    const QString later = makeFolder(QStringLiteral("Later"));
    // Off at the start, so its label is not enabled and the photo stored for it below must not be
    // counted.
    const FolderSource laterSource = folderSource(later, false);
    storeSources({folderSource(pics), laterSource});
    LibraryScanData data;
    const QString undated = fileId(makeFile(QStringLiteral("Pics/undated.jpg")));
    const QString old = fileId(makeFile(QStringLiteral("Pics/old.jpg")));
    const QString recent = fileId(makeFile(QStringLiteral("Pics/recent.jpg")));
    addPhoto(data, undated, QStringLiteral("Pics"));
    addPhoto(data, old, QStringLiteral("Pics"), Date{100});
    addPhoto(data, recent, QStringLiteral("Pics"), Date{200});
    addPhoto(data, fileId(makeFile(QStringLiteral("Later/a.jpg"))), QStringLiteral("Later"));
    storeScanData(data);
    Engine& e = start();

    EXPECT_EQ(e.photoCount(QStringLiteral("Pics")), 3);
    // Newest first, with the undated photo last: 200, then 100, then no date.
    EXPECT_EQ(e.photoIdentifiers(QStringLiteral("Pics")), QStringList({recent, old, undated}));
    // The scan data holds one photo with this label, but the label is not enabled, so the count is
    // 0.
    EXPECT_EQ(e.photoCount(QStringLiteral("Later")), 0);

    // Ticked on after the last scan: offered by the library, but empty until a scan.
    e.setFolderSource(laterSource.id, true);
    // Turning the source on makes its label appear at once, while the list of its photos stays
    // empty even though one is stored.
    EXPECT_EQ(e.librarySourceLabels(), QStringList({QStringLiteral("Pics"), QStringLiteral("Later")}));
    EXPECT_TRUE(e.photoIdentifiers(QStringLiteral("Later")).isEmpty());
    EXPECT_TRUE(storedSources().at(1).isEnabled);
}

TEST_F(SourceManagementTest, EqualDatesKeepOneOrderByIdentifier)
{
    const QString pics = makeFolder(QStringLiteral("Pics"));
    storeSources({folderSource(pics)});
    LibraryScanData data;
    QStringList sameDay;
    QStringList undated;
    // Enough entries that the hash's own order would show through an unstable tie.
    for (int i = 0; i < 40; ++i) {
        // Two digits with a leading zero, so 7 gives p07.jpg and the order by text is also the
        // order by number.
        const QString id = fileId(makeFile(QStringLiteral("Pics/p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))));
        // Odd numbers share one date and even ones have none, which makes two groups of 20 ties.
        if (i % 2) {
            addPhoto(data, id, QStringLiteral("Pics"), Date{500});
            sameDay.append(id);
        } else {
            addPhoto(data, id, QStringLiteral("Pics"));
            undated.append(id);
        }
    }
    storeScanData(data);
    Engine& e = start();

    sameDay.sort();
    undated.sort();
    // Dated photos come before undated ones, and within each group only the identifier decides.
    EXPECT_EQ(e.photoIdentifiers(QStringLiteral("Pics")), sameDay + undated);
}

TEST_F(SourceManagementTest, LibraryLabelsAreListedOnce)
{
    // Two folders share the name Pics, a third is named like the photo library, and a fourth has
    // no photo in the scan data. Listed one by one they would give Pics twice and the library
    // twice.
    const QString first = makeFolder(QStringLiteral("a/Pics"));
    const QString second = makeFolder(QStringLiteral("b/Pics"));
    const QString namedLikeLibrary = makeFolder(photos);
    storeSources({folderSource(first), folderSource(second), folderSource(namedLikeLibrary),
                  folderSource(makeFolder(QStringLiteral("Empty")))});
    LibraryScanData data;
    addPhoto(data, QStringLiteral("photos:1"), photos);
    addPhoto(data, fileId(makeFile(QStringLiteral("a/Pics/1.jpg"))), QStringLiteral("Pics"));
    storeScanData(data);
    Engine& e = start();
    // Each shared label appears once, and "Empty" is left out because no stored photo carries it.
    EXPECT_EQ(e.librarySourceLabels(), QStringList({photos, QStringLiteral("Pics")}));
}

TEST_F(SourceManagementTest, ScanProgressWithoutARunningScan)
{
    EXPECT_EQ(start().scanProgress(), 0.0);
    // Written between the two starts: the first engine finds no scan date and reports 0, the
    // second finds one and reports 1.
    settings->setDate(QStringLiteral("Trelvane.lastScanDate"), Date{1000});
    EXPECT_EQ(start().scanProgress(), 1.0);
}

TEST_F(SourceManagementTest, AddingAFolderStoresAnEnabledSource)
{
    Engine& e = start();
    const QString folder = makeFolder(QStringLiteral("Holiday 2024"));

    // No value is the reply of a dialog that was cancelled, so no source may be added.
    chooser->answers = {std::nullopt};
    finish(e.addFolderSource(QStringLiteral("doc"), QStringLiteral("/start")));
    EXPECT_TRUE(e.folderSources().isEmpty());
    ASSERT_EQ(chooser->requests.size(), 1);
    EXPECT_EQ(chooser->requests.at(0).startDirectory, "/start");
    EXPECT_EQ(chooser->requests.at(0).prompt, "Select Folder to Scan");

    // Only the last part of the path is equal. Sources are told apart by folder and id, not by
    // name.
    const QString namesake = makeFolder(QStringLiteral("elsewhere/Holiday 2024"));
    chooser->answers = {folder, namesake};
    finish(e.addFolderSource(QStringLiteral("doc")));
    finish(e.addFolderSource());
    ASSERT_EQ(e.folderSources().size(), 2); // another folder of the same name is a source of its own
    const FolderSource& added = e.folderSources().at(0);
    EXPECT_EQ(added.name, "Holiday 2024");
    EXPECT_EQ(added.categoryKey, QStringLiteral("doc"));
    EXPECT_TRUE(added.isEnabled);
    EXPECT_EQ(e.folderSources().at(1).name, "Holiday 2024");
    // The second call passed no category, so the source has none, rather than an empty one.
    EXPECT_FALSE(e.folderSources().at(1).categoryKey.has_value());
    EXPECT_NE(added.id, e.folderSources().at(1).id);
    EXPECT_EQ(storedSources(), e.folderSources());
    // A new source is opened right away, without a restart.
    EXPECT_EQ(e.activeFolderAccess().value(added.id), folder);
    // New photos appear only after a scan.
    EXPECT_EQ(e.enabledSourceLabels(), Engine::LabelSet({photos}));
}

// However the folder is reached again (the same path, a trailing slash, a link to it), it is
// the source it already is: adding it again only turns that source back on.
TEST_F(SourceManagementTest, AFolderThatIsAlreadyASourceIsNotAddedAgain)
{
    const QString folder = makeFolder(QStringLiteral("Pics"));
    const QString link = dir.filePath(QStringLiteral("link to Pics"));
    ASSERT_TRUE(QFile::link(folder, link));
    // Off and without a category, so that the test can see which of the two a repeated addition
    // changes.
    const FolderSource existing = folderSource(folder, false);
    storeSources({existing});
    Engine& e = start();

    // Four spellings of one folder. Comparing the paths as text would find only the first of them
    // and add the other three as new sources.
    chooser->answers = {folder, folder + QStringLiteral("/"), link, folder + QStringLiteral("/../Pics")};
    for (int i = 0; i < 4; ++i)
        finish(e.addFolderSource(QStringLiteral("doc")));
    ASSERT_EQ(e.folderSources().size(), 1);
    EXPECT_EQ(e.folderSources().at(0).id, existing.id);
    EXPECT_TRUE(e.folderSources().at(0).isEnabled);
    // Each call passed "doc", but a source that exists keeps its own category, here none.
    EXPECT_FALSE(e.folderSources().at(0).categoryKey.has_value());
    EXPECT_EQ(storedSources(), e.folderSources());
}

TEST_F(SourceManagementTest, AFolderWithoutBookmarkIsNotAdded)
{
    Engine& e = start();
    const QString folder = makeFolder(QStringLiteral("Locked"));
    // Makes the bookmark fail. Without one the folder could not be reopened in a later run, so the
    // source is not stored at all.
    access->unbookmarkable.insert(folder);
    chooser->answers = {folder};
    finish(e.addFolderSource());
    EXPECT_TRUE(e.folderSources().isEmpty());
    EXPECT_EQ(e.statusText(), "Could not save access to that folder. Try again.");

    // Access refused: the source is stored but not open.
    const QString refused = makeFolder(QStringLiteral("Refused"));
    // Here the bookmark can be made and only opening the folder fails, so the source is kept for a
    // later attempt.
    access->refused.insert(refused);
    chooser->answers = {refused};
    finish(e.addFolderSource());
    // The one source is Refused. Locked, tried before it, left nothing behind.
    ASSERT_EQ(e.folderSources().size(), 1);
    EXPECT_TRUE(e.activeFolderAccess().isEmpty());
}

TEST_F(SourceManagementTest, ReconnectingRenamesTheSourceAndReopensIt)
{
    const QString old = makeFolder(QStringLiteral("old/Pics"));
    FolderSource source = folderSource(old);
    // Data that does not lead back to a folder, so the source starts out needing a reconnect
    // although its old folder exists.
    source.bookmarkData = "unresolvable";
    storeSources({source});
    LibraryScanData data;
    const QString photo = fileId(old + QStringLiteral("/a.jpg"));
    addPhoto(data, photo, QStringLiteral("Pics"));
    storeScanData(data);
    Engine& e = start();
    ASSERT_TRUE(e.sourcesNeedingReconnect().contains(source.id));

    // Cancelled, or no bookmark: nothing changes.
    chooser->answers = {std::nullopt};
    finish(e.reconnectFolderSource(source.id));
    const QString sameName = makeFolder(QStringLiteral("new/Pics"));
    // The folder is chosen, but no bookmark can be made for it. The old bookmark must survive
    // that, which the check of bookmarkData below shows.
    access->unbookmarkable.insert(sameName);
    chooser->answers = {sameName};
    finish(e.reconnectFolderSource(source.id));
    EXPECT_EQ(e.statusText(), "Could not save access to that folder. Try again.");
    EXPECT_EQ(e.folderSources().at(0).bookmarkData, "unresolvable");

    // A folder of the same name: the photo found there moves to it.
    access->unbookmarkable.clear();
    makeFile(QStringLiteral("new/Pics/a.jpg"));
    chooser->answers = {sameName};
    // Not passed to `finish`: this reconnect has photos to look for and may suspend, so the test
    // waits for it to end.
    auto reconnecting = e.reconnectFolderSource(source.id);
    ASSERT_TRUE(finishes(reconnecting));
    EXPECT_FALSE(e.sourcesNeedingReconnect().contains(source.id));
    EXPECT_EQ(e.activeFolderAccess().value(source.id), sameName);
    EXPECT_EQ(e.folderSources().at(0).name, "Pics");
    const QString moved = fileId(sameName + QStringLiteral("/a.jpg"));
    // Exactly one key: the photo's record moved from old/Pics/a.jpg to new/Pics/a.jpg. A copy
    // would leave two keys, and the faces could then be on the wrong one.
    EXPECT_EQ(e.scanData().assetInfo.keys(), QStringList{moved});

    // Another name renames the source and its photos, which stay.
    const QString renamed = makeFolder(QStringLiteral("Renamed"));
    makeFile(QStringLiteral("Renamed/a.jpg"));
    chooser->answers = {renamed};
    reconnecting = e.reconnectFolderSource(source.id);
    ASSERT_TRUE(finishes(reconnecting));
    // Only the folder opened by the first reconnect is released. Before that the source had no
    // open folder to let go.
    EXPECT_EQ(access->stopped, QStringList{sameName});
    EXPECT_EQ(storedSources().at(0).name, "Renamed");
    EXPECT_EQ(e.scanData().assetInfo.value(fileId(renamed + QStringLiteral("/a.jpg"))).sourceLabel, "Renamed");
    // The scan file is read next, so the save has to be complete by then.
    e.finishSaving();
    EXPECT_EQ(storedScanData().assetInfo.keys(), QStringList{fileId(renamed + QStringLiteral("/a.jpg"))});
}

TEST_F(SourceManagementTest, RemovingAFolderRemovesOnlyItsOwnFiles)
{
    // Both folders have the library's name, so all three photos below share one label. Removing by
    // label alone would take the other folder's photo and the library's photo too.
    const QString first = makeFolder(QStringLiteral("a/Apple Photos Library"));
    const QString second = makeFolder(QStringLiteral("b/Apple Photos Library"));
    const FolderSource firstSource = folderSource(first);
    const FolderSource secondSource = folderSource(second);
    storeSources({firstSource, secondSource});
    LibraryScanData data;
    const QString firstPhoto = fileId(makeFile(QStringLiteral("a/Apple Photos Library/1.jpg")));
    const QString secondPhoto = fileId(makeFile(QStringLiteral("b/Apple Photos Library/1.jpg")));
    addPhoto(data, firstPhoto, photos);
    addPhoto(data, secondPhoto, photos);
    addPhoto(data, QStringLiteral("photos:1"), photos);
    // The person's picture is on the photo that goes, but a face on the second photo remains, so
    // the person must stay and get a new picture.
    const PersonRecord person = addPerson(data, QStringLiteral("Person 1"), firstPhoto);
    addFace(data, person, firstPhoto);
    addFace(data, person, secondPhoto);
    storeScanData(data);
    Engine& e = start();

    // The window passes the engine's own row, which the removal replaces.
    ASSERT_EQ(e.folderSources().at(0), firstSource);
    e.removeFolderSource(e.folderSources().at(0));
    EXPECT_EQ(access->stopped, QStringList{first});
    EXPECT_FALSE(e.activeFolderAccess().contains(firstSource.id));
    // The other source keeps its place although it has the same name.
    EXPECT_EQ(storedSources(), QList<FolderSource>{secondSource});
    EXPECT_FALSE(e.scanData().assetInfo.contains(firstPhoto));
    EXPECT_TRUE(e.scanData().assetInfo.contains(secondPhoto));
    EXPECT_TRUE(e.scanData().assetInfo.contains(QStringLiteral("photos:1")));
    ASSERT_EQ(e.scanData().persons.size(), 1);
    // The representative moves to the only photo on which the person still has a face.
    EXPECT_EQ(e.scanData().persons.at(0).representativeAssetID, secondPhoto);
    EXPECT_EQ(storedScanData(), e.scanData());

    // The last folder of that name takes every file photo of the label with it.
    e.removeFolderSource(secondSource);
    // The library photo stays even now, when no folder has that name any more: it has the label
    // but is not a file.
    EXPECT_EQ(e.scanData().assetInfo.keys(), QStringList{QStringLiteral("photos:1")});
}

TEST_F(SourceManagementTest, ResetLeavesNothingBehind)
{
    const QString pics = makeFolder(QStringLiteral("Pics"));
    storeSources({folderSource(pics)});
    settings->setDate(QStringLiteral("Trelvane.lastScanDate"), Date{1000});
    LibraryScanData data;
    const QString photo = fileId(makeFile(QStringLiteral("Pics/a.jpg")));
    addPhoto(data, photo, QStringLiteral("Pics"));
    addFace(data, addPerson(data, QStringLiteral("Person 1"), photo), photo);
    storeScanData(data);
    Engine& e = start();
    ASSERT_EQ(e.people().size(), 1);
    QImage thumbnail(4, 4, QImage::Format_ARGB32_Premultiplied);
    // The cache is shared by the whole process and outlives an engine, so a reset has to empty it
    // explicitly. One image is put in so that the count of 0 below means something.
    ImageCache::shared().setObject(ImageCache::key(photo, 4, 4), thumbnail, ImageCache::cost(thumbnail));

    e.resetAllScanData();
    EXPECT_EQ(ImageCache::shared().count(), 0);
    // The scan file is deleted, not overwritten with empty data.
    EXPECT_FALSE(scanDataFileExists());
    EXPECT_TRUE(e.people().isEmpty());
    EXPECT_TRUE(e.photoCounts().isEmpty());
    EXPECT_EQ(e.scanData(), LibraryScanData{});
    EXPECT_EQ(e.scanProgress(), 0.0);
    EXPECT_EQ(e.statusText(), "All scan data cleared.");
    // A reset clears what scans found, not the user's choice of folders.
    EXPECT_EQ(e.folderSources().size(), 1);

    // A second engine starts from the same settings and files. If the scan date or the data had
    // been cleared only in memory, they would be back here.
    Engine& restarted = start();
    EXPECT_FALSE(restarted.lastScanDate().has_value());
    EXPECT_EQ(restarted.visiblePhotoCount(), 0);
    EXPECT_EQ(restarted.folderSources().size(), 1);
}

TEST_F(SourceManagementTest, RemovingAnUnreachableFolderKeepsTheFilesOfItsNamesake)
{
    const QString reachable = makeFolder(QStringLiteral("b/Pics"));
    const FolderSource lost = folderSource(dir.filePath(QStringLiteral("a/Pics"))); // never created
    const FolderSource kept = folderSource(reachable);
    storeSources({lost, kept});
    LibraryScanData data;
    // Only an identifier made from the path. Neither the file nor its folder exists.
    const QString lostPhoto = fileId(dir.filePath(QStringLiteral("a/Pics/1.jpg")));
    const QString keptPhoto = fileId(makeFile(QStringLiteral("b/Pics/1.jpg")));
    addPhoto(data, lostPhoto, QStringLiteral("Pics"));
    addPhoto(data, keptPhoto, QStringLiteral("Pics"));
    storeScanData(data);
    Engine& e = start();
    // The missing photo is still there after the start, so it is the removal below that takes it
    // away.
    ASSERT_TRUE(e.scanData().assetInfo.contains(lostPhoto)); // its folder cannot be read

    e.removeFolderSource(lost);
    // Both photos have the label Pics. The one that stays lies in the folder of the source that is
    // kept.
    EXPECT_EQ(e.scanData().assetInfo.keys(), QStringList{keptPhoto});
}
