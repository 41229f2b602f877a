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

    // Ann, on a library photo, is shown; the user has turned the library off and scans a new
    // folder, whose first two photos are being analysed when this returns.
    FullLibraryScanViewModel& startFolderScanWithTheLibraryOff()
    {
        LibraryScanData data;
        addPhoto(data, "photos:1", "Apple Photos Library");
        addFace(data, addPerson(data, "Ann", "photos:1"), "photos:1");
        storeScanData(data);
        settings->setStringList("Trelvane.enabledSourceLabels", {"Apple Photos Library"});
        makeImageFolder("new", {1, 2, 3});
        analyzer->gated = true;
        auto& scan = startScanEngine(2);
        scan.startScan();
        EXPECT_TRUE(waitFor([&] { return analyzer->started().size() == 2; }));
        return scan;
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

// The interrupted scan's sources join the stored visible ones at the next start, as the
// finished scan would have shown them, and what was shown stays shown; the start after that
// needs nothing more.
TEST_F(InterruptedScan, TheSourcesOfAnInterruptedScanCountOnlyAtTheNextStart)
{
    sources.append(folderSource(makeFolder("holiday")));
    storeSources(sources);
    settings->setStringList("Trelvane.enabledSourceLabels", {"Apple Photos Library"});
    settings->setStringList("Trelvane.unfinishedScanSourceLabels", {"holiday"});
    const FullLibraryScanViewModel::LabelSet both{"Apple Photos Library", "holiday"};
    startScanEngine();
    EXPECT_EQ(engine->enabledSourceLabels(), both);
    EXPECT_FALSE(settings->contains("Trelvane.unfinishedScanSourceLabels"));
    startScanEngine();
    EXPECT_EQ(engine->enabledSourceLabels(), both);
}

// The user turned the Photos Library off, started a scan of a folder and quit before it had
// analysed anything: the next start shows what was shown before.
TEST_F(InterruptedScan, AScanCutOffBeforeItSavedChangesNothingShown)
{
    auto& first = startFolderScanWithTheLibraryOff();
    ASSERT_EQ(first.people().size(), 1);
    engine.reset(); // the program ends mid-scan
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));

    EXPECT_FALSE(settings->contains("Trelvane.unfinishedScanSourceLabels"));
    auto& next = startScanEngine(2);
    EXPECT_EQ(next.enabledSourceLabels(), FullLibraryScanViewModel::LabelSet({"Apple Photos Library"}));
    EXPECT_EQ(next.people().size(), 1);
}

// Only data on disk may be shown at the next start: a checkpoint whose write failed records
// nothing, and the quit's save records the scan only if it goes through.
TEST_F(InterruptedScan, OnlyASaveThatWentThroughRecordsTheScan)
{
    const struct {
        const char* name;
        bool roomAtQuit;
    } cases[] = {{"the quit's save fails too", false}, {"the quit's save goes through", true}};
    for (const auto& c : cases) {
        engine.reset();
        analyzer = std::make_shared<FakeAnalyzer>();
        sources.clear();
        QDir(dir.filePath("new")).removeRecursively();
        auto& first = startFolderScanWithTheLibraryOff();
        breakDataFolder();
        clock->advance(15); // the first result lands at a checkpoint, whose write fails
        const std::vector<int> started = analyzer->started();
        analyzer->release(started.at(0));
        ASSERT_TRUE(waitFor([&] { return first.scannedCount() == 1; })) << c.name;
        first.finishSaving();
        QCoreApplication::processEvents();
        EXPECT_FALSE(settings->contains("Trelvane.unfinishedScanSourceLabels")) << c.name;
        analyzer->release(started.at(1)); // no checkpoint is due: saved by the quit
        ASSERT_TRUE(waitFor([&] { return first.scannedCount() == 2; })) << c.name;
        if (c.roomAtQuit)
            repairDataFolder();
        engine.reset();
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
        EXPECT_EQ(settings->contains("Trelvane.unfinishedScanSourceLabels"), c.roomAtQuit) << c.name;
        if (!c.roomAtQuit)
            repairDataFolder();

        analyzer->gated = false;
        auto& next = startScanEngine(2);
        EXPECT_EQ(next.photoCount("new"), c.roomAtQuit ? 2 : 0) << c.name;
        EXPECT_EQ(next.enabledSourceLabels().contains("new"), c.roomAtQuit) << c.name;
        EXPECT_EQ(next.people().size(), c.roomAtQuit ? 3 : 1) << c.name;
    }
}

// Quitting mid-scan saves what was analysed since the last checkpoint, as a checkpoint: the
// next start shows it beside what was shown before, and the next scan does not do it again.
TEST_F(InterruptedScan, AQuitSavesWhatWasAnalysedAsACheckpoint)
{
    auto& first = startFolderScanWithTheLibraryOff();
    analyzer->release(analyzer->started().front()); // no checkpoint is due
    ASSERT_TRUE(waitFor([&] { return first.scannedCount() == 1; }));
    engine.reset();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));

    analyzer->gated = false;
    auto& next = startScanEngine(2);
    EXPECT_EQ(next.enabledSourceLabels(), FullLibraryScanViewModel::LabelSet({"Apple Photos Library", "new"}));
    EXPECT_EQ(next.photoCount("new"), 1);
    EXPECT_EQ(next.people().size(), 2);
    const std::size_t analysedBefore = analyzer->started().size();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(analyzer->started().size() - analysedBefore, 2u);
}

} // namespace
