/*
 * Checks what the engine tells a user about one photo: name, location, type, pixel dimensions,
 * size and dates. Tests prepare files, sources, scan data or the fake library first and then start
 * the engine, because stored data is read at start-up. The identifier's prefix selects where an
 * answer comes from: "file:" leads to the path and the disk, "photos:" to the library or to stored
 * facts. Where no source has an answer, the tests expect a placeholder text or an empty optional.
 */
#include "PhotoOpsFixture.h"

#include <QFileInfo>

namespace {
using Engine = FullLibraryScanViewModel;
// Label stored in the facts of library photos. It differs from "Photos Library", the text shown
// for a library photo that has no facts.
const QString photosLabel = QStringLiteral("Apple Photos Library");
} // namespace

class PhotoInformationTest : public PhotoOpsFixture {};

TEST_F(PhotoInformationTest, TextsOfFileAndUnknownIdentifiers)
{
    struct Case {
        const char* identifier;
        const char* name;
        const char* location;
        const char* type;
    };
    // Only the last suffix counts, so archive.tar.gz gives GZ. A leading dot, a trailing dot or a
    // dot in the folder name (/x.d/noext) is no suffix, and the type falls back to "Image". The
    // prefix is matched by letter case, so "File:" is as unknown as a bare path.
    const Case cases[] = {
        {"file:/Volumes/Disk/Trip/IMG_1.HEIC", "IMG_1.HEIC", "/Volumes/Disk/Trip", "HEIC"},
        {"file:/top.jpeg", "top.jpeg", "/", "JPEG"},
        {"file:/x/README", "README", "/x", "Image"},
        {"file:/x/.hidden", ".hidden", "/x", "Image"},
        {"file:/x/ends.", "ends.", "/x", "Image"},
        {"file:/x/archive.tar.gz", "archive.tar.gz", "/x", "GZ"},
        {"file:/x.d/noext", "noext", "/x.d", "Image"},
        {"/x/plain.jpg", "Unknown", "Unknown", "Unknown"},
        {"File:/x/a.jpg", "Unknown", "Unknown", "Unknown"},
    };
    Engine& e = startWithServices();
    for (const Case& c : cases) {
        const QString id = QString::fromUtf8(c.identifier);
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(e.displayName(id), QString::fromUtf8(c.name));
        EXPECT_EQ(e.locationDescription(id), QString::fromUtf8(c.location));
        EXPECT_EQ(e.fileTypeLabel(id), QString::fromUtf8(c.type));
    }
}

TEST_F(PhotoInformationTest, PhotosNamesAreCachedOnlyWhenTheLibraryKnowsThem)
{
    library->add(QStringLiteral("A/IMG_7.heic"));
    // Without resources the item is still found, but it has no file name to offer.
    library->add(QStringLiteral("B/unnamed")).resources.clear();
    Engine& e = startWithServices();
    const QString named = QStringLiteral("photos:A/IMG_7.heic");
    const QString unnamed = QStringLiteral("photos:B/unnamed");

    // Drops the requests recorded so far, so the count below covers these three calls alone.
    library->fetchRequests.clear();
    EXPECT_EQ(e.displayName(named), "IMG_7.heic");
    EXPECT_EQ(e.displayName(named), "IMG_7.heic");
    EXPECT_EQ(e.fileTypeLabel(named), "HEIC");
    EXPECT_EQ(library->fetchRequests.size(), 1u);

    library->fetchRequests.clear();
    EXPECT_EQ(e.displayName(unnamed), "Photos Library Item");
    EXPECT_EQ(e.displayName(unnamed), "Photos Library Item");
    EXPECT_EQ(e.fileTypeLabel(unnamed), "Photos Library");
    // One fetch for each of the three calls: the fallback text is not cached, so a name that turns
    // up later can still be found.
    EXPECT_EQ(library->fetchRequests.size(), 3u);

    // The cache outlives the photo's removal from the scan data and from the library.
    library->items.clear();
    e.resetAllScanData();
    EXPECT_EQ(e.displayName(named), "IMG_7.heic");
}

TEST_F(PhotoInformationTest, LocationOfLibraryItemsComesFromTheirFacts)
{
    // Facts whose label no source carries are pruned at start-up, so the label is a source's.
    storeSources({folderSource(makeFolder(QStringLiteral("Shared Album")))});
    LibraryScanData data;
    addPhoto(data, QStringLiteral("photos:1"), QStringLiteral("Shared Album"));
    storeScanData(data);
    Engine& e = startWithServices();
    EXPECT_EQ(e.locationDescription(QStringLiteral("photos:1")), "Shared Album");
    // The stored label stays; the window names the library in its own words.
    EXPECT_EQ(e.locationDescription(QStringLiteral("photos:2")), "Photos Library");
}

TEST_F(PhotoInformationTest, DimensionsNeedBothSides)
{
    LibraryScanData data;
    addPhoto(data, QStringLiteral("photos:both"), photosLabel);
    addPhoto(data, QStringLiteral("photos:wide"), photosLabel);
    data.assetInfo[QStringLiteral("photos:both")].pixelWidth = 4032;
    data.assetInfo[QStringLiteral("photos:both")].pixelHeight = 3024;
    // Only the width is set. A lone side must give no value rather than a pair with a made-up
    // height.
    data.assetInfo[QStringLiteral("photos:wide")].pixelWidth = 4032;
    storeScanData(data);
    Engine& e = startWithServices();
    EXPECT_EQ(e.pixelDimensions(QStringLiteral("photos:both")), std::make_pair(qint64(4032), qint64(3024)));
    EXPECT_FALSE(e.pixelDimensions(QStringLiteral("photos:wide")));
    EXPECT_FALSE(e.pixelDimensions(QStringLiteral("photos:none")));
}

TEST_F(PhotoInformationTest, SizeIsLiveForFilesAndStoredOtherwise)
{
    const QString live = makeFileWith(QStringLiteral("p/live.jpg"), QByteArray(123, 'x'));
    const QString gone = makeFileWith(QStringLiteral("p/gone.jpg"), QByteArray(5, 'x'));
    storeSources({folderSource(dir.filePath(QStringLiteral("p")))});
    LibraryScanData data;
    addPhoto(data, fileId(live), QStringLiteral("p"));
    addPhoto(data, fileId(gone), QStringLiteral("p"));
    addPhoto(data, QStringLiteral("photos:1"), photosLabel);
    // Deliberately wrong: the file holds 123 bytes, so getting 1 back would show that the stored
    // size had won over the disk.
    data.assetInfo[fileId(live)].fileSizeBytes = 1;
    data.assetInfo[fileId(gone)].fileSizeBytes = 77;
    storeScanData(data);
    Engine& e = startWithServices();
    // Removed only after start-up, which leaves the stored 77 as the one remaining answer.
    ASSERT_TRUE(QFile::remove(gone));

    EXPECT_EQ(e.fileSize(fileId(live)), 123);
    EXPECT_EQ(e.fileSize(fileId(gone)), 77);
    EXPECT_FALSE(e.fileSize(QStringLiteral("photos:1")));
    EXPECT_FALSE(e.fileSize(fileId(dir.filePath(QStringLiteral("never")))));
    // A folder has no file size; nothing stored either.
    EXPECT_FALSE(e.fileSize(fileId(makeFolder(QStringLiteral("p/folder.jpg")))));
}

TEST_F(PhotoInformationTest, DatesAreReadLive)
{
    const QString path = makeFileWith(QStringLiteral("d/a.jpg"), "abc");
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1700000000);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const Date created{700000000};
    library->add(QStringLiteral("item"), created);
    Engine& e = startWithServices();

    const Engine::FileDates fileDates = e.fileDates(fileId(path));
    ASSERT_TRUE(fileDates.modified);
    EXPECT_EQ(fileDates.modified->unixSeconds(), 1700000000);

    const Engine::FileDates itemDates = e.fileDates(QStringLiteral("photos:item"));
    EXPECT_EQ(itemDates.created, created);

    // A missing file, an item the library lacks and an identifier without a known prefix all give
    // two empty dates, not an error.
    for (const QString& missing : {fileId(dir.filePath(QStringLiteral("d/none.jpg"))), QStringLiteral("photos:none"),
                                   QStringLiteral("nothing")}) {
        const Engine::FileDates none = e.fileDates(missing);
        EXPECT_FALSE(none.created || none.modified) << qPrintable(missing);
    }
}
