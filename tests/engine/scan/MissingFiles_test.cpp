#include "LibraryFolderFixture.h"

#include "engine/MissingPhotos.h"
#include "services/records/PhotoIdentifier.h"

#include <QDir>
#include <QFile>

namespace {

const QString photos = QStringLiteral("Apple Photos Library");

// A scan removes the file photos it did not find again, after its walks, and only where a
// folder that shows itself to be the source's own (it holds one of the data's photos of its
// label, or at least one image) says they are gone.
class MissingFiles : public ScanFixture {};

TEST_F(MissingFiles, AScanPrunesOnlyFilesProvenGone)
{
    const QString pics = makeFolder("Pics");
    const QString unplugged = makeFolder("Drive/Unplugged");
    const QString mount = makeFolder("Mount"); // listable, and empty
    const QString card = makeFolder("Card");   // none of the data's photos, but a new one
    ASSERT_TRUE(namedImage(9).save(card + "/photo-9.png"));
    storeSources({folderSource(pics), folderSource(dir.filePath("Share/Gone")), folderSource(unplugged),
                  folderSource(mount), folderSource(card)});
    access->unlistable.insert(unplugged);

    LibraryScanData data;
    const QString present = fileId(makeFile("Pics/here.jpg"));
    const QString deleted = fileId(pics + "/deleted.jpg");
    const QString deletedDeep = fileId(pics + "/sub/deleted.jpg");
    const QString onGoneShare = fileId(dir.filePath("Share/Gone/a.jpg"));
    const QString onUnplugged = fileId(unplugged + "/a.jpg");
    const QString onEmptyMount = fileId(mount + "/a.jpg");
    const QString offCard = fileId(card + "/old.jpg");
    // Missing, labelled Pics, outside the Pics folder, which is reachable: gone too.
    const QString elsewhere = fileId(dir.filePath("Elsewhere/Pics/a.jpg"));
    for (const auto& [identifier, label] : {std::pair{present, "Pics"}, {deleted, "Pics"}, {deletedDeep, "Pics"},
                                            {onGoneShare, "Gone"}, {onUnplugged, "Unplugged"},
                                            {onEmptyMount, "Mount"}, {offCard, "Card"}, {elsewhere, "Pics"}})
        addPhoto(data, identifier, QString::fromLatin1(label));
    addPhoto(data, "photos:missing", photos);
    addPhoto(data, "nonsense", photos);
    storeScanData(data);

    auto& e = startScanEngine();
    EXPECT_EQ(e.scanData().assetInfo.size(), data.assetInfo.size()) << "start-up removes nothing";
    ASSERT_TRUE(runScanToEnd());
    QStringList kept = e.scanData().assetInfo.keys();
    kept.sort();
    // The deep one's folder is gone: it may have been an unplugged drive's mount point.
    QStringList expected{present,      deletedDeep, onGoneShare, onUnplugged, onEmptyMount,
                         fileId(card + "/photo-9.png"), "photos:missing", "nonsense"};
    expected.sort();
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(storedScanData().assetInfo.size(), expected.size());
}

// A photo left outside every folder of its label (its source was reconnected elsewhere, say)
// is gone for good once every folder of that label is reachable; while one of them is not,
// the photo may still be on it and stays.
TEST_F(MissingFiles, AFileOutsideEveryFolderOfItsLabelGoesOnceAllOfThemAreReachable)
{
    const QString first = makeFolder("a/Pics");
    const QString second = makeFolder("b/Pics");
    storeSources({folderSource(first), folderSource(second)});
    access->unlistable.insert(second);
    LibraryScanData data;
    const QString missing = fileId(dir.filePath("old/Pics/x.jpg"));
    addPhoto(data, missing, "Pics");
    for (const char* path : {"a/Pics/1.jpg", "b/Pics/1.jpg", "old/Pics/here.jpg"})
        addPhoto(data, fileId(makeFile(QString::fromLatin1(path))), "Pics");
    storeScanData(data);

    startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_TRUE(engine->scanData().assetInfo.contains(missing));

    access->unlistable.clear();
    startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_FALSE(engine->scanData().assetInfo.contains(missing));
    EXPECT_EQ(engine->scanData().assetInfo.size(), 3);
    EXPECT_FALSE(storedScanData().assetInfo.contains(missing));
}

TEST_F(MissingFiles, FilesOnAnUnmountedVolumeStayUntilItIsMounted)
{
    volumesRoot = makeFolder("media");
    const QString volumeFolder = volumesRoot + "/Stick/Photos";
    storeSources({folderSource(volumeFolder)});
    LibraryScanData data;
    const QString onStick = fileId(volumeFolder + "/a.jpg");
    const QString stays = fileId(volumeFolder + "/b.jpg");
    addPhoto(data, onStick, "Photos");
    addPhoto(data, stays, "Photos");
    storeScanData(data);

    // Not mounted: nothing exists at the volume's mount point.
    startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_TRUE(engine->scanData().assetInfo.contains(onStick));

    // Mounted, and one of the two files is gone: pruned.
    makeFile("media/Stick/Photos/b.jpg");
    startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_FALSE(engine->scanData().assetInfo.contains(onStick));
    EXPECT_TRUE(engine->scanData().assetInfo.contains(stays));
}

// A file the walk finds takes over the missing photo whose content it has only within the
// same label; a photo that is not missing is never taken over, and a file with other content
// is a photo of its own.
TEST_F(MissingFiles, OnlyAMissingPhotoOfTheSameLabelWithTheSameContentIsTakenOver)
{
    const QString folder = makeImageFolder("Trips", {1, 2, 3});
    const QString other = makeImageFolder("Other", {4});
    startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    const LibraryScanData before = engine->scanData();
    ASSERT_EQ(before.persons.size(), 4);
    engine.reset();

    // 1 moved into a subfolder; a copy of 2 beside it (2 stays where it was); 3 went; 4 moved
    // from another source into Trips, leaving its own folder empty.
    QDir().mkpath(folder + "/sub");
    ASSERT_TRUE(QFile::rename(folder + "/photo-1.png", folder + "/sub/photo-1.png"));
    ASSERT_TRUE(QFile::copy(folder + "/photo-2.png", folder + "/sub/photo-2.png"));
    ASSERT_TRUE(QFile::remove(folder + "/photo-3.png"));
    ASSERT_TRUE(QFile::rename(other + "/photo-4.png", folder + "/sub/photo-4.png"));

    auto& e = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    const auto facesOn = [&](const QString& file) {
        QList<QUuid> people;
        for (const FaceRecord& face : e.scanData().faces)
            if (face.assetLocalIdentifier == fileId(file.startsWith(dir.path()) ? file : folder + file))
                people.append(face.personID);
        return people;
    };
    const auto personOf = [&](const QString& file) {
        for (const FaceRecord& face : before.faces)
            if (face.assetLocalIdentifier == fileId(file.startsWith(dir.path()) ? file : folder + file))
                return face.personID;
        return QUuid();
    };
    EXPECT_EQ(facesOn("/sub/photo-1.png"), QList<QUuid>{personOf("/photo-1.png")});
    EXPECT_TRUE(facesOn("/photo-1.png").isEmpty());
    EXPECT_EQ(facesOn("/photo-2.png"), QList<QUuid>{personOf("/photo-2.png")});
    ASSERT_EQ(facesOn("/sub/photo-2.png").size(), 1);
    EXPECT_FALSE(e.scanData().assetInfo.contains(fileId(folder + "/photo-3.png")));
    ASSERT_EQ(facesOn("/sub/photo-4.png").size(), 1);
    // Another label's photo stays where it was, out of reach of Trips' walk.
    EXPECT_EQ(facesOn(other + "/photo-4.png"), QList<QUuid>{personOf(other + "/photo-4.png")});
    // The new files go to their look-alikes by the ordinary rule; 3 went with its only photo.
    EXPECT_EQ(e.scanData().persons.size(), 3);
}

// Exact copies moved at once each keep their own record: a copy takes the missing one of its
// file name, else the first left by file name, whatever order the copies arrive in.
TEST(MissingPhotosSet, ExactCopiesAreTakenOverInFileNameOrder)
{
    const QString hash = QStringLiteral("same");
    const auto copy = [&](const QString& identifier, std::optional<qint64> size = 10) {
        return MissingPhotos::Photo{identifier, "Pics", hash, size, true};
    };
    const struct {
        const char* what;
        QStringList arriving;
        QStringList taking; // what each arrival takes, in order; empty when nothing
    } cases[] = {
        {"moved, arriving backwards",
         {"file:/p/sub/c.jpg", "file:/p/sub/a.jpg", "file:/p/sub/b.jpg"},
         {"file:/p/c.jpg", "file:/p/a.jpg", "file:/p/b.jpg"}},
        {"renamed: by file name",
         {"file:/p/z.jpg", "file:/p/y.jpg", "file:/p/x.jpg", "file:/p/w.jpg"},
         {"file:/p/a.jpg", "file:/p/b.jpg", "file:/p/c.jpg", ""}},
        {"a library item takes no file", {"photos:a.jpg"}, {""}},
    };
    for (const auto& c : cases) {
        // Stored in neither name nor hash order.
        MissingPhotos missing({copy("file:/p/b.jpg"), copy("file:/p/c.jpg"), copy("file:/p/a.jpg")});
        QStringList taken;
        for (const QString& identifier : c.arriving) {
            const auto photo = missing.take(identifier, "Pics", hash, 10);
            taken.append(photo ? photo->identifier : QString());
        }
        EXPECT_EQ(taken, c.taking) << c.what;
    }
    MissingPhotos sized({copy("file:/p/a.jpg", 11), copy("file:/p/b.jpg")});
    EXPECT_EQ(sized.take("file:/p/sub/a.jpg", "Pics", hash, 10)->identifier, "file:/p/b.jpg")
        << "a copy of another size is another photo";
    EXPECT_FALSE(sized.take("file:/p/a2.jpg", "Other", hash, std::nullopt)) << "another label";
}

// Photos moved within the photo library folder keep their people, as in a folder source;
// what went from the library for good leaves after the listing.
class LibraryMoves : public LibraryFolderFixture {};

TEST_F(LibraryMoves, AMovedLibraryPhotoKeepsItsPersonAndADeletedOneGoes)
{
    for (int name : {1, 2, 3, 4, 5})
        ASSERT_TRUE(namedImage(name).save(libraryRoot + QStringLiteral("/photo-%1.png").arg(name)));
    auto& e = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    ASSERT_EQ(e.people().size(), 5);
    const QUuid tony = e.people().at(0).id;
    const QString tonysPhoto = e.photoIdentifiers(tony).value(0);
    e.renamePerson(tony, "Tony");
    const QString moved = PhotoIdentifier::rest(tonysPhoto);
    const QString other = moved == "photo-1.png" ? "photo-2.png" : "photo-1.png";
    e.finishSaving();
    engine.reset();

    ASSERT_TRUE(QDir(libraryRoot).mkpath("2019"));
    ASSERT_TRUE(QFile::rename(libraryRoot + "/" + moved, libraryRoot + "/2019/" + moved));
    ASSERT_TRUE(QFile::remove(libraryRoot + "/" + other));
    auto& again = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(again.photoIdentifiers(tony), QStringList{"photos:2019/" + moved});
    EXPECT_EQ(again.people().size(), 4) << "the deleted photo's person went with it";
    bool named = false;
    for (const PersonRecord& person : again.people())
        named = named || (person.id == tony && person.name == "Tony");
    EXPECT_TRUE(named);
    EXPECT_FALSE(again.scanData().assetInfo.contains(tonysPhoto));
    EXPECT_FALSE(again.scanData().assetInfo.contains("photos:" + other));
}

} // namespace
