#include "ScanFixture.h"

#include <QThreadPool>

namespace {

// A scan cut short by the end of the program has saved what it analysed up to its last
// checkpoint. The next start shows that as the finished scan would have, without calling
// the scan finished, and the next scan carries on with the rest.
class InterruptedScan : public ScanFixture {
protected:
    void TearDown() override
    {
        for (int name = 0; name < 256; ++name)
            analyzer->release(name);
        QThreadPool::globalInstance()->waitForDone(30000);
        ScanFixture::TearDown();
    }
};

TEST_F(InterruptedScan, TheNextStartShowsWhatWasSavedAndTheNextScanCarriesOn)
{
    // A finished scan of "old" showed one photo; "new" was added since.
    const QString kept = makeFile("old/kept.png");
    LibraryScanData data;
    addPhoto(data, fileId(kept), "old");
    storeScanData(data);
    sources.append(folderSource(makeFolder("old")));
    settings->setStringList("Trelvane.enabledSourceLabels", {"old"});
    const Date finished{700000000};
    settings->setDate("Trelvane.lastScanDate", finished);
    makeImageFolder("new", {1, 2, 3, 4});

    analyzer->gated = true;
    auto& first = startScanEngine(2);
    first.startScan();
    ASSERT_TRUE(waitFor([&] { return analyzer->started().size() == 2; }));
    clock->advance(15); // the first result lands at a checkpoint, which saves it
    analyzer->release(analyzer->started().front());
    ASSERT_TRUE(waitFor([&] { return first.scannedCount() == 1; }));
    engine.reset(); // the program ends mid-scan
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));

    analyzer->gated = false;
    auto& next = startScanEngine(2);
    EXPECT_EQ(next.enabledSourceLabels(), FullLibraryScanViewModel::LabelSet({"old", "new"}));
    EXPECT_EQ(next.photoCount("new"), 1);
    EXPECT_EQ(next.visiblePhotoCount(), 2);
    EXPECT_EQ(next.lastScanDate(), finished) << "an interrupted scan is no finished scan";

    const std::size_t analysedBefore = analyzer->started().size();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(analyzer->started().size() - analysedBefore, 3u) << "only the photos not yet saved";
    EXPECT_EQ(next.photoCount("new"), 4);
    EXPECT_NE(next.lastScanDate(), finished);
    EXPECT_FALSE(settings->contains("Trelvane.unfinishedScanSourceLabels"));
}

// The interrupted scan's sources become the stored visible ones at the next start, as the
// finished scan would have stored them; the start after that needs nothing more.
TEST_F(InterruptedScan, TheSourcesOfAnInterruptedScanCountOnlyAtTheNextStart)
{
    settings->setStringList("Trelvane.enabledSourceLabels", {"Apple Photos Library"});
    settings->setStringList("Trelvane.unfinishedScanSourceLabels", {"holiday"});
    startScanEngine();
    EXPECT_EQ(engine->enabledSourceLabels(), FullLibraryScanViewModel::LabelSet({"holiday"}));
    EXPECT_FALSE(settings->contains("Trelvane.unfinishedScanSourceLabels"));
    startScanEngine();
    EXPECT_EQ(engine->enabledSourceLabels(), FullLibraryScanViewModel::LabelSet({"holiday"}));
}

} // namespace
