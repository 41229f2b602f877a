#include "LibraryFolderFixture.h"

namespace {
class LibraryPhotoFacts : public LibraryFolderFixture {};
} // namespace

// The library is files: a library photo has a size on disk like a folder photo, so its copies
// count towards the space a removal frees, and its information shows when it last changed.
TEST_F(LibraryPhotoFacts, LibraryPhotosHaveTheirSizeAndModificationDate)
{
    // Two copies of one picture (the fake analysis knows it by its colour), the larger kept.
    QImage large(64, 48, QImage::Format_RGB32);
    large.fill(namedImage(5).pixel(0, 0));
    ASSERT_TRUE(large.save(libraryRoot + "/keep.png"));
    ASSERT_TRUE(namedImage(5).save(libraryRoot + "/copy.png"));
    setModified(libraryRoot + "/copy.png", 1'700'000'000);
    const qint64 copySize = QFileInfo(libraryRoot + "/copy.png").size();
    auto& scan = startScanEngine();
    ASSERT_TRUE(runScanToEnd());

    EXPECT_EQ(scan.scanData().assetInfo.value("photos:copy.png").fileSizeBytes, copySize);
    EXPECT_EQ(scan.fileSize("photos:copy.png"), copySize);
    const auto modified = scan.fileDates("photos:copy.png").modified;
    ASSERT_TRUE(modified.has_value());
    EXPECT_EQ(modified->unixSeconds(), 1'700'000'000);

    ASSERT_TRUE(waitFor([&] { return scan.duplicateSummary().has_value(); }));
    EXPECT_EQ(scan.duplicateSummary()->groupCount, 1);
    EXPECT_EQ(scan.duplicateSummary()->recoverableBytes, copySize);
}

// Photos scanned before sizes were recorded get theirs from the next scan's listing, without
// being analysed again.
TEST_F(LibraryPhotoFacts, ALaterScanFillsInSizesMissingFromEarlierScans)
{
    ASSERT_TRUE(namedImage(5).save(libraryRoot + "/old.png"));
    LibraryScanData data;
    addPhoto(data, "photos:old.png", "Apple Photos Library");
    data.assetInfo["photos:old.png"].perceptualHash = 0xF0F0F0F0F0F0F0F5ull;
    data.scannedAssetIDs.insert("photos:old.png");
    storeScanData(data);
    auto& scan = startScanEngine();
    ASSERT_TRUE(runScanToEnd());

    EXPECT_TRUE(analyzer->started().empty());
    EXPECT_EQ(scan.scanData().assetInfo.value("photos:old.png").fileSizeBytes, QFileInfo(libraryRoot + "/old.png").size());
    EXPECT_EQ(storedScanData().assetInfo.value("photos:old.png").fileSizeBytes, QFileInfo(libraryRoot + "/old.png").size());
}

