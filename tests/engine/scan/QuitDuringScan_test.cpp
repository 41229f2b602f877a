#include "ScanFixture.h"

#include <QThreadPool>

namespace {

// Quitting ends the event loop, then destroys the window with its engine, then waits for
// every worker thread before the process exits. These tests do the same mid-scan: the
// engine goes while the GUI thread answers nothing more, and the scan's workers must still
// come to an end, soon, and leave the scan data saved with what the scan had applied.
class QuitDuringScan : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        library->holdImageRequests = true;
        analyzer->gated = true;
    }

    void TearDown() override
    {
        // After a failure, let everything go so the test program can still end.
        const QDeadlineTimer deadline(30000);
        while (!QThreadPool::globalInstance()->waitForDone(10) && !deadline.hasExpired()) {
            while (library->releaseOldestHeld()) {
            }
            for (int name = 0; name < 256; ++name)
                analyzer->release(name);
            QCoreApplication::processEvents();
        }
        ScanFixture::TearDown();
    }

    // Destroys the engine as quitting does, with no event loop afterwards. Whether every
    // worker of the scan was done within two seconds.
    bool quit()
    {
        engine.reset();
        return QThreadPool::globalInstance()->waitForDone(2000);
    }

    // A new engine over the same files, as the next start makes it.
    const LibraryScanData& nextStart()
    {
        library->holdImageRequests = false;
        return startScanEngine().scanData();
    }
};

TEST_F(QuitDuringScan, WhileLibraryPhotosAreReadTheProcessEndsAndKeepsTheLastSave)
{
    settings->setBool(QStringLiteral("Trelvane.photosLibraryEnabled"), true);
    for (int name = 1; name <= 6; ++name)
        library->add(QStringLiteral("photo-%1.png").arg(name), {}, namedImage(name));
    analyzer->gated = false;
    auto& scan = startScanEngine(2);
    scan.startScan();
    ASSERT_TRUE(waitFor([&] { return library->heldCount() == 2; }));

    // The first photo lands after a checkpoint's worth of time: it is saved in the background.
    clock->advance(15);
    library->releaseOldestHeld();
    ASSERT_TRUE(waitFor([&] { return scan.scannedCount() == 1 && library->heldCount() == 2; }));
    const QSet<QString> saved = scan.scanData().scannedAssetIDs;
    ASSERT_EQ(saved.size(), 1);

    ASSERT_TRUE(quit()) << "a worker still waits for the window";
    EXPECT_EQ(nextStart().scannedAssetIDs, saved);
}

// What was analysed after the last checkpoint is saved by the quit, as a checkpoint.
TEST_F(QuitDuringScan, WhileFolderPhotosAreAnalysedTheProcessEndsAndKeepsWhatWasAnalysed)
{
    makeImageFolder("folder", {1, 2, 3, 4, 5, 6});
    auto& scan = startScanEngine(2);
    scan.startScan();
    ASSERT_TRUE(waitFor([&] { return analyzer->started().size() == 2; }));

    clock->advance(15);
    analyzer->release(analyzer->started().front());
    ASSERT_TRUE(waitFor([&] { return scan.scannedCount() == 1 && analyzer->started().size() == 3; }));
    analyzer->release(analyzer->started().at(1));
    ASSERT_TRUE(waitFor([&] { return scan.scannedCount() == 2 && analyzer->started().size() == 4; }));
    const QSet<QString> saved = scan.scanData().scannedAssetIDs;
    ASSERT_EQ(saved.size(), 2);

    ASSERT_TRUE(quit()) << "an analysis goes on after the engine is gone";
    EXPECT_EQ(nextStart().scannedAssetIDs, saved);
}

TEST_F(QuitDuringScan, EveryLaneLoadsItsNetworksBeforeAnyPhotoIsAnalysed)
{
    // A network load cannot be cut short: a lane that loaded its networks at its first photo,
    // seconds into the scan on a busy machine, kept a quit waiting for the load.
    makeImageFolder("folder", {1, 2, 3, 4, 5, 6});
    analyzer->gated = false;
    auto& scan = startScanEngine(8);
    scan.startScan();
    ASSERT_TRUE(waitFor([&] { return !scan.isScanning() && scan.scannedCount() == 6; }));
    const std::vector<FakeAnalyzer::Preparation> fourLanes(4, {4, 0});
    EXPECT_EQ(analyzer->preparations(), fourLanes);
}

} // namespace
