/*
 * Runs the photo library against real image files in a temporary folder: listing, identifier
 * lookup, the stored date index, deletion through the Trash, reading and copying. The fixture
 * writes files with chosen modification times and builds libraries that share one index file, one
 * presenter and one desktop fake. A test can therefore build a second library to see what the
 * index remembers, or change the presenter's answer and the desktop's failures between two
 * deletions. Coroutine results are fetched with QCoro::waitFor, while the worker-thread test calls
 * the blocking read directly.
 */
#include "platform/photos/DirectoryPhotoLibrary.h"

#include "platform/FakeDesktopIntegration.h"
#include "platform/ImageFixtures.h"
#include "platform/RawFileNames.h"
#include "platform/desktop/FreedesktopIntegration.h"
#include "platform/desktop/Presenter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <thread>

namespace {

class AnsweringPresenter : public Presenter {
public:
    // Returned by present() as the chosen button: 0 cancels a deletion and 1 goes ahead, so a test
    // that sets nothing confirms.
    int answer = 1;
    std::vector<AlertRequest> requests;
    QCoro::Task<int> present(AlertRequest request) override
    {
        requests.push_back(request);
        co_return answer;
    }
};

// The real freedesktop Trash for the first file of a batch, then a refusal.
class TrashOnceDesktop : public FakeDesktopIntegration {
public:
    FreedesktopIntegration real;
    QStringList realTrashPaths;
    TrashResult moveToTrash(const QString& path) override
    {
        // The list doubles as the "already used" flag. The first call appends its path whatever
        // the result, so the real Trash is tried once at most.
        if (!realTrashPaths.isEmpty())
            return FakeDesktopIntegration::moveToTrash(path);
        TrashResult result = real.moveToTrash(path);
        realTrashPaths << result.pathInTrash;
        return result;
    }
};

// Sets a file's modification time, to the second.
void setModified(const QString& path, qint64 unixSeconds)
{
    // utimensat takes the access time first and the modification time second. Both get a whole
    // second with no nanoseconds, so tests can compare dates for equality.
    const timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
    // Inside a helper ASSERT_EQ leaves only the helper: the failure is recorded and the calling
    // test carries on.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Keeps the order of the assets, so comparing the result with a list checks sorting as well as
// content.
QStringList identifiers(const QList<PhotoAsset>& assets)
{
    QStringList out;
    for (const PhotoAsset& asset : assets)
        out << asset.localIdentifier;
    return out;
}

class DirectoryPhotoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root is a subfolder of the temporary folder, which leaves room beside it for the
        // index file and for images that must count as outside.
        root = dir.filePath("Photos Library.photoslibrary");
        QDir().mkpath(root);
    }

    // Writes a 60 by 40 image below the root, making folders as needed. It returns the absolute
    // path; the library's identifier for the file is relativePath.
    QString add(const QString& relativePath, qint64 modifiedUnixSeconds, const QString& exifDate = {})
    {
        const QString path = root + '/' + relativePath;
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(ImageFixtures::write(path, ImageFixtures::pattern(QSize(60, 40))));
        if (!exifDate.isEmpty()) {
            EXPECT_TRUE(ImageFixtures::setExifCaptureDate(path, exifDate));
        }
        // Has to come last, because writing the image and its EXIF date both change the
        // modification time.
        setModified(path, modifiedUnixSeconds);
        return path;
    }

    // Each call builds a new library on the same index file, so a later one starts from what an
    // earlier one stored.
    std::shared_ptr<DirectoryPhotoLibrary> makeLibrary()
    {
        return std::make_shared<DirectoryPhotoLibrary>(root, dir.filePath("index.bin"), presenter, desktop);
    }

    QTemporaryDir dir;
    QString root;
    // Shared with the libraries from makeLibrary(), so a test can set the answer and read the
    // requests after the library is built.
    std::shared_ptr<AnsweringPresenter> presenter = std::make_shared<AnsweringPresenter>();
    std::shared_ptr<FakeDesktopIntegration> desktop = std::make_shared<FakeDesktopIntegration>();
};

} // namespace

TEST_F(DirectoryPhotoLibraryTest, ListsImagesOnlyNewestFirstByCaptureDateElseModificationTime)
{
    add("2023/old.jpg", 1'700'000'000);
    add("2024/new.png", 1'710'000'000);
    // Captured long before its file was last written: the capture date decides.
    add("scans/captured.jpg", 1'720'000'000, "2001:01:02 00:00:00");
    // A HEIC's capture date sits in an ISO media box rather than a JPEG segment.
    QDir().mkpath(root + "/phone");
    ASSERT_TRUE(ImageFixtures::writeHeif(root + "/phone/IMG_0001.HEIC", ImageFixtures::pattern(QSize(64, 48)), false, 1,
                                         nullptr, "2005:06:07 08:09:10"));
    // The newest modification time of all, yet the file must sort third, because its 2005 capture
    // date decides.
    setModified(root + "/phone/IMG_0001.HEIC", 1'740'000'000);
    // Both hidden entries are newer than the files dated by modification time, so either would
    // head the listing if it were let in.
    add("2024/.hidden.jpg", 1'730'000'000);
    add(".thumbnails/t.jpg", 1'730'000'000);
    QFile notes(root + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    const QList<PhotoAsset> assets = makeLibrary()->fetchAllImageAssets();
    // 1'710'000'000 falls in 2024 and 1'700'000'000 in 2023; the capture dates of 2005 and 2001
    // follow.
    EXPECT_EQ(identifiers(assets),
              (QStringList{"2024/new.png", "2023/old.jpg", "phone/IMG_0001.HEIC", "scans/captured.jpg"}));
    ASSERT_EQ(assets.size(), 4);
    EXPECT_EQ(assets[0].creationDate, Date::fromUnixSeconds(1'710'000'000));
    // The expected capture dates are built as local time, since QDateTime assumes it when no zone
    // is given.
    EXPECT_EQ(assets[2].creationDate, Date::fromDateTime(QDateTime(QDate(2005, 6, 7), QTime(8, 9, 10))));
    EXPECT_EQ(assets[3].creationDate, Date::fromDateTime(QDateTime(QDate(2001, 1, 2), QTime(0, 0))));
}

TEST_F(DirectoryPhotoLibraryTest, IdentifiersOutsideTheRootNameNothing)
{
    add("inside.jpg", 1'700'000'000);
    // The outside files really exist, so a lookup that fails does so because of where they are and
    // not because nothing is there.
    ASSERT_TRUE(ImageFixtures::write(dir.filePath("outside.jpg"), ImageFixtures::pattern(QSize(8, 8))));
    QDir().mkpath(dir.filePath("elsewhere"));
    ASSERT_TRUE(ImageFixtures::write(dir.filePath("elsewhere/x.jpg"), ImageFixtures::pattern(QSize(8, 8))));
    // Links that sit inside the root but lead out of it, one to a folder and one to a file.
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), root + "/linked"));
    ASSERT_TRUE(QFile::link(dir.filePath("outside.jpg"), root + "/link.jpg"));

    auto library = makeLibrary();
    EXPECT_TRUE(library->filePath("inside.jpg").has_value());
    // Covers parent steps, an absolute path, links, an empty name and a missing file.
    // "./inside.jpg" does lead to a file in the root but is refused too: only the plain spelling
    // is an identifier.
    for (const QString& bad : QStringList{"../outside.jpg", dir.filePath("outside.jpg"), "sub/../../outside.jpg", "./inside.jpg",
                              "linked/x.jpg", "link.jpg", "", "missing.jpg"}) {
        EXPECT_FALSE(library->filePath(bad).has_value()) << bad.toStdString();
    }
    // Bad identifiers are dropped from the result without failing the rest of the request.
    EXPECT_EQ(identifiers(library->fetchAssets({"../outside.jpg", "inside.jpg", "linked/x.jpg"})),
              QStringList{"inside.jpg"});
    EXPECT_EQ(identifiers(library->fetchAllImageAssets()), QStringList{"inside.jpg"});
}

// The photo information shows an item's size and when its file last changed, and duplicate
// groups count the space its copies take.
TEST_F(DirectoryPhotoLibraryTest, AssetsCarryTheirFileSizeAndModificationTime)
{
    const QString path = add("2024/a.jpg", 1'700'000'000, "2001:01:02 00:00:00");
    const qint64 size = QFileInfo(path).size();
    auto library = makeLibrary();
    // Both ways of getting an asset must fill in the same fields. value(0) gives a default asset
    // for an empty list, so an empty result fails the checks instead of reading out of range.
    for (const PhotoAsset& asset : {library->fetchAllImageAssets().value(0), library->fetchAssets({"2024/a.jpg"}).value(0)}) {
        EXPECT_EQ(asset.localIdentifier, "2024/a.jpg");
        EXPECT_EQ(asset.fileSize, size);
        EXPECT_EQ(asset.modificationDate, Date::fromUnixSeconds(1'700'000'000));
        EXPECT_EQ(asset.creationDate, Date::fromDateTime(QDateTime(QDate(2001, 1, 2), QTime(0, 0))));
    }
}

// A Latin-1 name would become an identifier that names no file; it is left out and counted.
TEST_F(DirectoryPhotoLibraryTest, NamesThatAreNotValidUtf8AreLeftOutAndCounted)
{
    add("good.jpg", 1'700'000'000);
    QFile good(root + "/good.jpg");
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // Holds a real image's bytes, so only the name can be the reason the file is left out.
    ASSERT_TRUE(RawFileNames::createFile(RawFileNames::join(root, RawFileNames::latin1Cafe), good.readAll()));
    // The byte 0xC0 never occurs in valid UTF-8. The folder counts as one name, which makes two
    // with the file.
    ASSERT_TRUE(RawFileNames::createFolder(RawFileNames::join(root, "\xC0lbum")));

    auto library = makeLibrary();
    EXPECT_EQ(identifiers(library->fetchAllImageAssets()), QStringList{"good.jpg"});
    EXPECT_EQ(library->unreadableNameCount(), 2);
    add("other.jpg", 1'700'000'000);
    ::unlink(RawFileNames::join(root, RawFileNames::latin1Cafe).constData());
    // With the badly named file gone only the folder is left to count, so the number falls from 2
    // to 1 instead of adding up to 3.
    EXPECT_EQ(identifiers(library->fetchAllImageAssets()), (QStringList{"good.jpg", "other.jpg"}));
    EXPECT_EQ(library->unreadableNameCount(), 1) << "the count is the last listing's";
}

TEST_F(DirectoryPhotoLibraryTest, CaptureDatesAreRereadOnlyForChangedFiles)
{
    const QString path = add("a.jpg", 1'700'000'000, "2010:05:06 07:08:09");
    // This library is gone at the end of the statement, so later ones can know the date only
    // through index.bin.
    const Date original = makeLibrary()->fetchAllImageAssets().value(0).creationDate;
    EXPECT_EQ(original, Date::fromDateTime(QDateTime(QDate(2010, 5, 6), QTime(7, 8, 9))));

    // Same size, same modification time: a new library (reading the stored index) keeps the
    // remembered date and does not read the file again.
    ASSERT_TRUE(ImageFixtures::setExifCaptureDate(path, "2012:05:06 07:08:09"));
    // Rewriting the EXIF date changed the modification time; putting the old one back makes the
    // file look untouched.
    setModified(path, 1'700'000'000);
    EXPECT_EQ(makeLibrary()->fetchAllImageAssets().value(0).creationDate, original);

    // Touched: read again.
    setModified(path, 1'700'000'100);
    // A difference of 100 seconds is enough to drop the remembered 2010 date and show the 2012 one
    // written above.
    EXPECT_EQ(makeLibrary()->fetchAllImageAssets().value(0).creationDate,
              Date::fromDateTime(QDateTime(QDate(2012, 5, 6), QTime(7, 8, 9))));

    // A damaged index is started afresh, not trusted.
    QFile index(dir.filePath("index.bin"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write("garbage");
    index.close();
    EXPECT_EQ(makeLibrary()->fetchAllImageAssets().value(0).creationDate,
              Date::fromDateTime(QDateTime(QDate(2012, 5, 6), QTime(7, 8, 9))));
}

TEST_F(DirectoryPhotoLibraryTest, DeletionIsConfirmedAndAllOrNothing)
{
    const QStringList names = {"a.jpg", "b.jpg", "c.jpg"};
    for (const QString& name : names)
        add(name, 1'700'000'000);
    auto library = makeLibrary();
    const QList<PhotoAsset> assets = library->fetchAssets(names);
    ASSERT_EQ(assets.size(), 3);
    // Looks at the disk itself and not at the library's listing.
    auto allPresent = [&] {
        return std::all_of(names.begin(), names.end(), [&](const QString& n) { return QFile::exists(root + '/' + n); });
    };

    presenter->answer = 0; // Cancel
    EXPECT_FALSE(QCoro::waitFor(library->deleteAssets(assets)).success);
    // One question covers the whole batch, not one for each photo.
    ASSERT_EQ(presenter->requests.size(), 1u);
    EXPECT_EQ(presenter->requests[0].title, "Delete 3 photos?");
    // Return must not move photos to the Trash: the destructive answer is never the default.
    EXPECT_EQ(presenter->requests[0].buttons[presenter->requests[0].defaultButton], "Cancel");
    EXPECT_EQ(presenter->requests[0].buttons[presenter->requests[0].destructiveButton], "Delete");
    EXPECT_TRUE(desktop->trashRequests.isEmpty());
    EXPECT_TRUE(allPresent());

    // The second move fails: the first file comes back out of the Trash.
    presenter->answer = 1;
    desktop->trashSuccessesBeforeFailure = 1;
    const PhotoDeletionResult failed = QCoro::waitFor(library->deleteAssets(assets));
    EXPECT_FALSE(failed.success);
    EXPECT_FALSE(failed.error.isEmpty());
    // One file did reach the Trash, so finding all three in place shows that it was brought back
    // and not merely left alone.
    EXPECT_EQ(desktop->trashed.size(), 1);
    EXPECT_TRUE(allPresent());

    desktop->trashSuccessesBeforeFailure = -1;
    // Without clearing, the file from the failed batch would still be counted and the size below
    // would be 4, not 3.
    desktop->trashed.clear();
    EXPECT_TRUE(QCoro::waitFor(library->deleteAssets(assets)).success);
    EXPECT_EQ(desktop->trashed.size(), 3);
    EXPECT_TRUE(library->fetchAllImageAssets().isEmpty());

    // Without a presenter nothing is asked and nothing deleted.
    add("d.jpg", 1'700'000'000);
    // Has its own index file, so it shares no stored state with the library above.
    DirectoryPhotoLibrary unattended(root, dir.filePath("index2.bin"));
    EXPECT_FALSE(QCoro::waitFor(unattended.deleteAssets(unattended.fetchAssets({"d.jpg"}))).success);
    EXPECT_TRUE(QFile::exists(root + "/d.jpg"));
}

TEST_F(DirectoryPhotoLibraryTest, UndoingABatchTakesFilesOutOfTheRealTrash)
{
    add("a.jpg", 1'700'000'000);
    add("b.jpg", 1'700'000'000);
    auto trashOnce = std::make_shared<TrashOnceDesktop>();
    trashOnce->failingTrashPaths << root + "/b.jpg";
    // Built by hand because makeLibrary() would pass the fixture's fake desktop.
    auto library = std::make_shared<DirectoryPhotoLibrary>(root, dir.filePath("index.bin"), presenter, trashOnce);
    EXPECT_FALSE(QCoro::waitFor(library->deleteAssets(library->fetchAssets({"a.jpg", "b.jpg"}))).success);

    ASSERT_EQ(trashOnce->realTrashPaths.size(), 1);
    // Without a real path in the Trash, the checks below that nothing is left there would prove
    // nothing.
    ASSERT_TRUE(trashOnce->realTrashPaths[0].contains("/Trash/files/")) << trashOnce->realTrashPaths[0].toStdString();
    const QFileInfo inTrash(trashOnce->realTrashPaths[0]);
    EXPECT_FALSE(inTrash.exists());
    // The freedesktop Trash describes files/NAME in info/NAME.trashinfo. A record left behind
    // would list an item that has no file.
    EXPECT_FALSE(QFile::exists(inTrash.dir().absoluteFilePath("../info/" + inTrash.fileName() + ".trashinfo")));
    EXPECT_TRUE(QFile::exists(root + "/a.jpg"));
    EXPECT_TRUE(QFile::exists(root + "/b.jpg"));
}

TEST_F(DirectoryPhotoLibraryTest, ImagesResourcesAndCopies)
{
    const QString path = add("2024/IMG_7.JPG", 1'700'000'000);
    // Orientation 6 means a quarter turn: the stored 60 by 40 pixels are shown as 40 by 60.
    ASSERT_TRUE(ImageFixtures::setExifOrientation(path, 6));
    auto library = makeLibrary();
    const PhotoAsset asset = library->fetchAssets({"2024/IMG_7.JPG"}).value(0);

    const auto image = QCoro::waitFor(library->requestImage(asset, QSize(30, 30)));
    ASSERT_TRUE(image.has_value());
    // 40 by 60 is halved to fit into 30 by 30, giving 20 by 30. Without the turn it would be 30 by
    // 20.
    EXPECT_EQ(image->size(), QSize(20, 30)); // upright, fitted

    const QList<PhotoAssetResource> resources = library->resources(asset);
    ASSERT_EQ(resources.size(), 1);
    EXPECT_EQ(resources[0].originalFilename, "IMG_7.JPG");

    const QString copy = dir.filePath("copy.jpg");
    EXPECT_TRUE(QCoro::waitFor(library->writeResource(resources[0], copy)));
    QFile a(path), b(copy);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Byte for byte, so the copy keeps the original encoding and metadata such as the orientation.
    EXPECT_EQ(a.readAll(), b.readAll());
    // Never over an existing file.
    QFile::resize(copy, 3);
    EXPECT_FALSE(QCoro::waitFor(library->writeResource(resources[0], copy)));
    // Still the three bytes left by the resize: the refused copy did not touch the file.
    EXPECT_EQ(QFileInfo(copy).size(), 3);
}

// A scan reads its photos on its own workers, with no event loop to answer them.
TEST_F(DirectoryPhotoLibraryTest, ImagesAreReadOnAnyThreadUntilStopped)
{
    const QString path = add("2024/IMG_8.JPG", 1'700'000'000);
    ASSERT_TRUE(ImageFixtures::setExifOrientation(path, 6));
    auto library = makeLibrary();
    const PhotoAsset asset = library->fetchAssets({"2024/IMG_8.JPG"}).value(0);
    CancellationToken stop;

    std::optional<QImage> image;
    // The worker writes image and this thread reads it after join(), which orders the two, so no
    // lock is needed.
    std::thread worker([&] { image = library->readImage(asset, QSize(30, 30), stop); });
    worker.join();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(20, 30)); // as a request gives it: upright, fitted
    EXPECT_FALSE(library->readImage({"../outside.jpg", {}}, QSize(30, 30), stop));

    stop.cancel();
    // The same call gave an image before, so the cancelled token is what stops it.
    EXPECT_FALSE(library->readImage(asset, QSize(30, 30), stop));
}

TEST(DirectoryPhotoLibraryRootTest, OverrideThenPicturesThenHome)
{
    qputenv("TRELVANE_PHOTO_LIBRARY", "/srv/photos");
    EXPECT_EQ(DirectoryPhotoLibrary::defaultRootPath(), "/srv/photos");
    // The variable belongs to the whole process and would otherwise reach later tests as well.
    qunsetenv("TRELVANE_PHOTO_LIBRARY");
    // The test's HOME has a Pictures folder.
    EXPECT_EQ(DirectoryPhotoLibrary::defaultRootPath(), QDir::homePath() + "/Pictures/Photos Library.photoslibrary");
    EXPECT_TRUE(DirectoryPhotoLibrary::defaultIndexPath().startsWith(QDir::homePath()));
}
