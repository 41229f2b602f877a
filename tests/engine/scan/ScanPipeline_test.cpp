/*
 * Runs whole scans through the engine with a fake analysis and a fake photo library, then checks
 * the status text, counters, signals and stored records they leave. A test first writes its
 * settings, folders and stored data, then calls startScanEngine, because the engine picks these up
 * as it starts. The scan works on other threads and reports through the event loop, so a test has
 * to keep waitFor running to see progress. Gated analyses hold the photos in flight until released
 * by name, and the fixture's clock moves only when a test advances it, which makes order and
 * durations exact.
 */
#include "ScanFixture.h"

#include "services/folders/FolderScanService.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <mutex>

namespace {

// Takes the order from the folder service itself, so the tests assume no sorting of their own. The
// number is cut from the end of the path: "photo-30.png" gives "30.png" after the last hyphen and
// "30" before the dot, so hyphens earlier in the path do no harm. A file without such a number
// would come out as 0.
std::vector<int> namesInWalkOrder(const QString& folder)
{
    std::vector<int> names;
    for (const QString& path : FolderScanService().findImageFiles(folder))
        names.push_back(path.section(QLatin1Char('-'), -1).section(QLatin1Char('.'), 0, 0).toInt());
    return names;
}

} // namespace

TEST(ScanChildLimit, FollowsTheProcessorCount)
{
    // The limit is half the processors, rounded down and held between 2 and 4: 5 gives 2, 7 gives
    // 3, while 1 is raised to 2 and 64 is cut to 4.
    const std::pair<int, int> table[] = {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {64, 4}};
    for (auto [processors, limit] : table)
        EXPECT_EQ(FullLibraryScanViewModel::scanChildLimit(processors), limit) << processors;
}

TEST_F(ScanFixture, StartsFourChildrenThenOneAfterEachResultAndAppliesInCompletionOrder)
{
    // The fake analysis picks the embedding axis as name modulo 64, so the names must not meet
    // there. 10 to 60 stay as they are and 70, 80, 90 and 100 become 6, 16, 26 and 36: ten
    // different axes, hence ten people.
    std::vector<int> names;
    for (int i = 1; i <= 10; ++i)
        names.push_back(i * 10);
    const QString folder = makeImageFolder("ten", names);
    const std::vector<int> walkOrder = namesInWalkOrder(folder);
    analyzer->gated = true;
    auto& scan = startScanEngine(8);
    scan.startScan();

    ASSERT_TRUE(waitFor([&] { return analyzer->started().size() == 4; }));
    // Release the started ones newest first; every result lets exactly one more start.
    std::vector<int> completion;
    for (int applied = 0; applied < 10; ++applied) {
        const std::vector<int> started = analyzer->started();
        // Before any result four have begun, and each applied result adds one until the photos run
        // out: with 3 applied it is 7, from 6 applied on it stays 10.
        ASSERT_EQ(started.size(), std::min<std::size_t>(4 + applied, 10));
        int next = -1;
        // Searches backwards for the photo that began last and is not yet released. Names are
        // positive, so -1 means none found and the loop stops at the first match.
        for (auto it = started.rbegin(); it != started.rend() && next < 0; ++it) {
            if (std::find(completion.begin(), completion.end(), *it) == completion.end())
                next = *it;
        }
        completion.push_back(next);
        analyzer->release(next);
        // The next release has to wait until this result is counted. With two results on their way
        // at once, the completion list could no longer tell the order in which they were applied.
        ASSERT_TRUE(waitFor([&] { return scan.scannedCount() == applied + 1; }));
        // Only the first six results have a successor to start. At applied = 5 the tenth photo
        // begins, and waiting for an eleventh would run into the time-out.
        if (applied + 5 <= 10) {
            ASSERT_TRUE(waitFor([&] { return int(analyzer->started().size()) == 5 + applied; }));
        }
    }
    ASSERT_TRUE(waitFor([&] { return !scan.isScanning(); }));

    // The first four start together, so their analyses may begin in any order; every later
    // one starts alone, in item order.
    const std::vector<int> started = analyzer->started();
    EXPECT_EQ(std::set<int>(started.begin(), started.begin() + 4), std::set<int>(walkOrder.begin(), walkOrder.begin() + 4));
    EXPECT_EQ(std::vector<int>(started.begin() + 4, started.end()), std::vector<int>(walkOrder.begin() + 4, walkOrder.end()));
    EXPECT_EQ(analyzer->maxInFlight(), 4);
    // Each image started one person, in the order the results were applied.
    const LibraryScanData& data = scan.scanData();
    ASSERT_EQ(data.persons.size(), 10);
    for (int i = 0; i < 10; ++i) {
        // Person i must come from the i-th released photo, not the i-th in walk order, which shows
        // that results are applied as they finish.
        EXPECT_EQ(data.persons[i].representativeAssetID, QStringLiteral("file:%1/photo-%2.png").arg(folder).arg(completion[i]));
        EXPECT_EQ(data.persons[i].name, QStringLiteral("Person %1").arg(i + 1));
    }
    EXPECT_EQ(scan.statusText(), "Scan complete. 10 people found across 10 photos.");
    EXPECT_EQ(scan.totalToScan(), 10);
}

TEST_F(ScanFixture, ChildLimitFollowsTheInjectedProcessorCount)
{
    makeImageFolder("six", {1, 2, 3, 4, 5, 6});
    analyzer->gated = true;
    auto& scan = startScanEngine(6);
    scan.startScan();
    ASSERT_TRUE(waitFor([&] { return analyzer->started().size() == 3; }));
    // Names may be released before their analysis begins: the analyzer remembers them, so the last
    // three pass the gate without waiting.
    for (int name = 1; name <= 6; ++name)
        analyzer->release(name);
    ASSERT_TRUE(waitFor([&] { return !scan.isScanning(); }));
    // Checked once more at the end, because with the gate open a scan that ignored its limit could
    // have run more than three together.
    EXPECT_EQ(analyzer->maxInFlight(), 3);
}

TEST_F(ScanFixture, SecondStartWhileScanningChangesNothing)
{
    makeImageFolder("one", {7});
    analyzer->gated = true;
    auto& scan = startScanEngine();
    scan.startScan();
    ASSERT_TRUE(scan.isScanning());
    // The status still changes while the sources are being listed. Once the only photo sits in its
    // analysis the scan stands still, and the values read next can be compared exactly.
    ASSERT_TRUE(waitFor([&] { return analyzer->started().size() == 1; }));
    const QString status = scan.statusText();
    const auto start = scan.scanStartDate();
    const qint64 revision = scan.scanRevision();

    // Without this step a restarted scan would record the same start date and the comparison below
    // would prove nothing.
    clock->advance(3);
    scan.startScan();
    EXPECT_TRUE(scan.isScanning());
    EXPECT_EQ(scan.statusText(), status);
    EXPECT_EQ(scan.scanStartDate(), start);
    EXPECT_EQ(scan.scanRevision(), revision);
    EXPECT_EQ(scan.totalToScan(), 1);

    analyzer->release(7);
    ASSERT_TRUE(waitFor([&] { return !scan.isScanning(); }));
    EXPECT_EQ(analyzer->started().size(), 1u);
    EXPECT_EQ(scan.scanData().scannedAssetIDs.size(), 1);
}

TEST_F(ScanFixture, UndecodableAndThrowingItemsAreRecordedBareAndNeverRetried)
{
    const QString folder = makeImageFolder("mixed", {1, 2});
    // Has an image's extension but no image data, so it is listed like a photo and fails at
    // decoding. Photo 2 decodes well and fails later, when its analysis throws.
    QFile broken(folder + "/broken.jpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    broken.close();
    analyzer->throwFor = 2;
    auto& scan = startScanEngine();
    ASSERT_TRUE(runScanToEnd());

    EXPECT_EQ(scan.scannedCount(), 3);
    const LibraryScanData& data = scan.scanData();
    // Both kinds of failure must leave the same record: source and file date, but no hashes or
    // sizes, not even for photo 2, whose pixels could be read.
    for (const QString& name : {QStringLiteral("broken.jpg"), QStringLiteral("photo-2.png")}) {
        const QString id = "file:" + folder + "/" + name;
        ASSERT_TRUE(data.assetInfo.contains(id)) << name.toStdString();
        const ScannedAssetInfo& info = data.assetInfo[id];
        EXPECT_EQ(info.sourceLabel, "mixed");
        ASSERT_TRUE(info.captureDate.has_value());
        // The file time is in milliseconds and the record in seconds; a difference of up to one
        // second is accepted.
        EXPECT_NEAR(info.captureDate->unixSeconds(),
                    QFileInfo(folder + "/" + name).lastModified().toMSecsSinceEpoch() / 1000.0, 1);
        EXPECT_FALSE(info.perceptualHash || info.duplicateHash || info.pixelCount || info.fileSizeBytes);
        EXPECT_TRUE(data.scannedAssetIDs.contains(id));
    }
    const ScannedAssetInfo& good = data.assetInfo["file:" + folder + "/photo-1.png"];
    EXPECT_EQ(good.pixelWidth, 16);
    EXPECT_EQ(good.pixelHeight, 12);
    EXPECT_EQ(good.pixelCount, 192);
    EXPECT_EQ(good.fileSizeBytes, QFileInfo(folder + "/photo-1.png").size());
    EXPECT_EQ(data.faces.size(), 1);

    // The next scan finds nothing new and analyses nothing again.
    const std::size_t analysed = analyzer->started().size();
    // The failed photos count as scanned, so a second scan has no work. Were they left out, each
    // scan would try them again.
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(scan.statusText(), "Nothing new to scan.");
    EXPECT_EQ(analyzer->started().size(), analysed);
}

TEST_F(ScanFixture, NothingToScanWithTheLibraryOffAndNoFolders)
{
    settings->setBool("autoScanOnLaunch", true);
    auto& scan = startScanEngine();
    QSignalSpy failures(&scan, &FullLibraryScanViewModel::scanFailed);
    EXPECT_FALSE(scan.autoScanIfNeeded());
    // An automatic scan starts through the event loop, so one queued despite the false result
    // would get its chance to run here and change the status.
    QCoreApplication::processEvents();
    EXPECT_EQ(scan.statusText(), "Not started");
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(scan.statusText(), "Nothing new to scan.");
    EXPECT_EQ(failures.count(), 0) << "finding nothing new is not a failure";
    EXPECT_FALSE(scan.scanStartDate().has_value());
    EXPECT_FALSE(scan.lastScanDate().has_value());
    // The analysis is loaded only when there is something to analyse; an empty scan must not pay
    // for it.
    EXPECT_EQ(analyzerLoads, 0);
    EXPECT_TRUE(desktop->notifications.empty());
}

TEST_F(ScanFixture, FailingModelLoadEndsBeforeAnalysisWithTheErrorText)
{
    makeImageFolder("photos", {1});
    failLoad = true;
    auto& scan = startScanEngine();
    // A copy, since scanData() is read again after the scan and a reference could end up being
    // compared with itself.
    const LibraryScanData before = scan.scanData();
    QSignalSpy failures(&scan, &FullLibraryScanViewModel::scanFailed);
    ASSERT_TRUE(runScanToEnd());
    // The text in parentheses is the message of the exception thrown by the loader.
    EXPECT_EQ(scan.statusText(), "Could not load the face embedding model. Make sure FaceEmbedding.onnx is "
                                 "added to the project. (model file missing)");
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), scan.statusText());
    EXPECT_FALSE(scan.scanStartDate().has_value());
    // The photos are counted before the analysis is loaded, so the total stays known although
    // nothing was scanned.
    EXPECT_EQ(scan.totalToScan(), 1);
    EXPECT_EQ(scan.scanData(), before);
    EXPECT_TRUE(analyzer->started().empty());

    // The next scan tries the model again.
    failLoad = false;
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(failures.count(), 1);
    // The counter rises before the loader throws, so the failed attempt and the good one make two.
    // A remembered failure would have left it at one.
    EXPECT_EQ(analyzerLoads, 2);
    EXPECT_EQ(scan.scanData().scannedAssetIDs.size(), 1);
}

TEST_F(ScanFixture, AnythingThrownInsideAScanStillEndsIt)
{
    makeImageFolder("photos", {1});
    auto& scan = startScanEngine();
    // An int is no std::exception, so a handler for that type alone would let it through. This
    // loader replaces the one set by startScanEngine and has to be in place before the scan
    // starts.
    scan.setScanEnvironment({[]() -> std::shared_ptr<ScanAnalyzer> { throw 42; }, 8});
    QSignalSpy failures(&scan, &FullLibraryScanViewModel::scanFailed);
    ASSERT_TRUE(runScanToEnd());
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), scan.statusText());
    EXPECT_FALSE(scan.isScanning());
    // If the flag stayed set after a failure, people refreshes would remain held back with no scan
    // left to release them.
    EXPECT_FALSE(scan.suppressPeopleRefresh());
    EXPECT_FALSE(scan.scanStartDate().has_value());
    EXPECT_TRUE(scan.statusText().startsWith("Scan failed: ")) << scan.statusText().toStdString();
}

TEST_F(ScanFixture, CheckpointRefreshesPeopleOnlyAfterFifteenSeconds)
{
    makeImageFolder("three", {1, 2, 3});
    analyzer->gated = true;
    auto& scan = startScanEngine(2); // two at a time keeps the third waiting
    scan.startScan();
    ASSERT_TRUE(waitFor([&] { return analyzer->started().size() == 2; }));
    // The first two start together, so which of them began first is read from the analyzer instead
    // of assumed.
    const int first = analyzer->started()[0];
    const int second = analyzer->started()[1];

    clock->advance(14.9);
    analyzer->release(first);
    ASSERT_TRUE(waitFor([&] { return scan.scannedCount() == 1; }));
    EXPECT_TRUE(scan.suppressPeopleRefresh());
    EXPECT_TRUE(scan.people().isEmpty()) << "no checkpoint before 15 seconds";
    EXPECT_FALSE(scanDataFileExists()) << "nor a save";

    // Brings the time since the start from 14.9 to 15 seconds. A checkpoint is considered when a
    // result is applied, so the second photo is released only after the clock has moved.
    clock->advance(0.1);
    analyzer->release(second);
    ASSERT_TRUE(waitFor([&] { return scan.scannedCount() == 2; }));
    // The checkpoint publishes the people, counted on a worker.
    EXPECT_TRUE(waitFor([&] { return scan.people().size() == 2; }));
    EXPECT_EQ(scan.lastCheckpointDate(), clock->now());
    // The checkpoint's save runs in the background.
    ASSERT_TRUE(waitFor([&] { return scanDataFileExists() && storedScanData().scannedAssetIDs.size() == 2; }));

    // Releasing the first two again changes nothing, as the names are kept in a set; the loop is
    // there for the third, whichever name it has.
    for (int name = 1; name <= 3; ++name)
        analyzer->release(name);
    ASSERT_TRUE(waitFor([&] { return !scan.isScanning(); }));
    // The third person appears although the clock has not moved since the checkpoint: the end of a
    // scan publishes without waiting for another 15 seconds.
    EXPECT_EQ(scan.people().size(), 3);
}

TEST_F(ScanFixture, CompletedScanRecordsItsEndAndNotifiesWhenAsked)
{
    makeImageFolder("album", {1, 2});
    settings->setBool("notifyOnScanComplete", true);
    auto& scan = startScanEngine();
    const Date started = clock->now();
    analyzer->gated = true;
    scan.startScan();
    // Both analyses must have begun before the clock moves, so that the 2.5 seconds fall wholly
    // inside the scan.
    ASSERT_TRUE(waitFor([&] { return analyzer->started().size() == 2; }));
    clock->advance(2.5);
    analyzer->release(1);
    analyzer->release(2);
    ASSERT_TRUE(waitFor([&] { return !scan.isScanning(); }));

    EXPECT_EQ(scan.statusText(), "Scan complete. 2 people found across 2 photos.");
    ASSERT_TRUE(scan.lastScanDuration().has_value());
    EXPECT_DOUBLE_EQ(*scan.lastScanDuration(), 2.5);
    ASSERT_TRUE(scan.lastScanDate().has_value());
    EXPECT_EQ(*scan.lastScanDate(), Date{started.secondsSinceReferenceDate + 2.5});
    EXPECT_EQ(settings->dateValue("Trelvane.lastScanDate"), scan.lastScanDate());
    EXPECT_FALSE(scan.suppressPeopleRefresh());
    EXPECT_EQ(scan.nextPersonNumber(), 3);
    ASSERT_EQ(desktop->notifications.size(), 1u);
    EXPECT_EQ(desktop->notifications[0].first, "Scan Complete");
    EXPECT_EQ(desktop->notifications[0].second, "2 people found across 2 photos.");
    // The similar-photos summary is warmed after the scan.
    EXPECT_TRUE(waitFor([&] { return scan.duplicateSummary().has_value(); }));
}

TEST_F(ScanFixture, NoNotificationWhenTheSettingIsOff)
{
    makeImageFolder("album", {1});
    auto& scan = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(scan.scanData().scannedAssetIDs.size(), 1);
    EXPECT_TRUE(desktop->notifications.empty());
}

TEST_F(ScanFixture, NumberingContinuesFromTheNamesPresentAtTheStart)
{
    LibraryScanData data;
    const QString kept = fileId(makeFile("kept/a.jpg"));
    addPhoto(data, kept, "album");
    // This is the largest signed 64-bit number, so counting on from it would overflow. Numbering
    // must pass over it and continue after "Person 1", giving the new people 2 and 3.
    addPerson(data, "Person 9223372036854775807", kept);
    addPerson(data, "Person 1", kept);
    storeScanData(data);
    makeImageFolder("album", {1, 2});
    auto& scan = startScanEngine();
    ASSERT_EQ(scan.scanData().persons.size(), 2);
    ASSERT_TRUE(runScanToEnd());
    QStringList names;
    for (const PersonRecord& p : scan.scanData().persons)
        names << p.name;
    // Only the new names are sorted. The two stored people must still hold the first two places,
    // in their stored order.
    std::sort(names.begin() + 2, names.end());
    EXPECT_EQ(names, QStringList({"Person 9223372036854775807", "Person 1", "Person 2", "Person 3"}));
}

TEST_F(ScanFixture, LibraryPhotosComeFirstNewestFirstWithTheirCreationDates)
{
    settings->setBool("Trelvane.photosLibraryEnabled", true);
    library->add("old", Date{1000}, namedImage(1));
    library->add("new", Date{2000}, namedImage(2));
    // The library lists this photo, but a request for it yields an empty image. Its date puts it
    // between the other two, so the expected order is new, broken, old, unlike the order of
    // adding.
    library->add("broken", Date{1500}).image = QImage();
    // Only "new" has a file behind it; its stored size is the asset's.
    QTemporaryDir libraryFolder;
    library->root = libraryFolder.path();
    // The size differs on purpose from the 16 by 12 image handed to the analysis: 40 times 30
    // gives the 1200 pixels checked below, while the analysed image would give 192.
    QImage stored(40, 30, QImage::Format_RGB32);
    stored.fill(Qt::gray);
    ASSERT_TRUE(stored.save(libraryFolder.filePath("new"), "PNG"));
    makeImageFolder("album", {3});
    // Held requests stay countable, so the test can see which photos are asked for before any is
    // delivered.
    library->holdImageRequests = true;
    auto& scan = startScanEngine(2);
    QStringList statuses;
    QObject::connect(&scan, &FullLibraryScanViewModel::statusTextChanged, [&] { statuses << scan.statusText(); });
    scan.startScan();
    // Two lanes: the two newest are asked for side by side, in either order, the oldest after.
    ASSERT_TRUE(waitFor([&] { return library->heldCount() == 2; }));
    EXPECT_EQ(QSet<QString>(library->imageRequests.cbegin(), library->imageRequests.cend()),
              QSet<QString>({"new", "broken"}));
    // Each turn of the wait lets one held request go and then, through the comma operator, tests
    // whether the scan has ended. Requests made later are thus released on later turns.
    ASSERT_TRUE(waitFor([&] { return (library->releaseOldestHeld(), !scan.isScanning()); }));

    // The whole sequence is compared, so an extra or repeated status fails too. The broken photo
    // counts among the 4 scanned but brings no face, which leaves 3 people.
    EXPECT_EQ(statuses.join("\n").toStdString(),
              QStringList({"Reading the Photos Library...", "Fetching photo list...", "Finding image files in album...",
                           "Scanning 3 new photo(s) from the Photos Library...", "Scanning 1 new image(s) from album...",
                           "Scan complete. 3 people found across 4 photos."})
                  .join("\n")
                  .toStdString());
    EXPECT_EQ(scan.photosPermissionGranted(), true);
    ASSERT_EQ(library->imageRequests.size(), 3);
    EXPECT_EQ(library->imageRequests[2], "old");
    const LibraryScanData& data = scan.scanData();
    const ScannedAssetInfo& info = data.assetInfo["photos:new"];
    EXPECT_EQ(info.sourceLabel, "Apple Photos Library");
    EXPECT_EQ(info.captureDate, Date{2000});
    EXPECT_TRUE(info.perceptualHash.has_value());
    EXPECT_FALSE(info.fileSizeBytes.has_value());
    EXPECT_EQ(info.pixelWidth, 40);
    EXPECT_EQ(info.pixelHeight, 30);
    EXPECT_EQ(info.pixelCount, 1200);
    EXPECT_FALSE(data.assetInfo["photos:old"].pixelWidth.has_value());
    const ScannedAssetInfo& broken = data.assetInfo["photos:broken"];
    EXPECT_EQ(broken.captureDate, Date{1500});
    EXPECT_FALSE(broken.perceptualHash.has_value());
    EXPECT_EQ(data.scannedAssetIDs.size(), 4);
}

TEST_F(ScanFixture, DeletedLibraryPhotosArePrunedOnlyWhileMostStillResolve)
{
    settings->setBool("Trelvane.photosLibraryEnabled", true);
    // Three photos are stored each time. With two of them found the third is taken as deleted;
    // with one or none found the library itself is doubted and all three records stay.
    const struct {
        QStringList inLibrary;
        QStringList remaining;
    } cases[] = {
        {{"a", "b"}, {"photos:a", "photos:b"}},               // c is gone
        {{"a"}, {"photos:a", "photos:b", "photos:c"}},        // fewer than half resolve
        {{}, {"photos:a", "photos:b", "photos:c"}},           // none resolves
    };
    for (const auto& c : cases) {
        // Every round needs a fresh library and a service built on it before the engine starts,
        // because the engine is handed the service that the fixture holds at that moment.
        library = std::make_shared<FakePhotoLibrary>();
        photoLibrary = std::make_shared<PhotoLibraryService>(library);
        for (const QString& id : c.inLibrary)
            library->add(id, Date{1}, namedImage(1));
        LibraryScanData data;
        for (const char* id : {"photos:a", "photos:b", "photos:c"})
            addPhoto(data, id, "Apple Photos Library");
        storeScanData(data);
        auto& scan = startScanEngine();
        ASSERT_TRUE(runScanToEnd());
        QStringList remaining(scan.scanData().scannedAssetIDs.cbegin(), scan.scanData().scannedAssetIDs.cend());
        remaining.sort();
        EXPECT_EQ(remaining, c.remaining) << c.inLibrary.join(",").toStdString();
        // Pruning happens even though no photo is new, so it must not depend on there being
        // something to analyse.
        EXPECT_EQ(scan.statusText(), "Nothing new to scan.");
    }
}

TEST_F(ScanFixture, AutomaticScanStartsOnlyWhenAskedAndSomethingIsEnabled)
{
    makeImageFolder("album", {1});
    auto& scan = startScanEngine();
    EXPECT_FALSE(scan.autoScanIfNeeded()) << "the setting is off by default";
    settings->setBool("autoScanOnLaunch", true);
    EXPECT_TRUE(scan.autoScanIfNeeded());
    EXPECT_FALSE(scan.isScanning()) << "the scan starts as a task of its own";
    // Both conditions are needed: isScanning() is also false before the queued scan begins, so
    // waiting for that alone would end at once.
    ASSERT_TRUE(waitFor([&] { return scan.scanData().scannedAssetIDs.size() == 1 && !scan.isScanning(); }));
}

TEST_F(ScanFixture, FolderWithoutAccessContributesNothingAndKeepsItsPhotos)
{
    const QString folder = makeImageFolder("unplugged", {1});
    const QString earlier = "file:" + folder + "/earlier.jpg";
    LibraryScanData data;
    addPhoto(data, earlier, "unplugged");
    storeScanData(data);
    // The source exists only after makeImageFolder has added it, and it must be blocked before the
    // engine starts. From then on its bookmark no longer leads to the folder.
    access->unresolvable.insert(sources[0].bookmarkData);
    makeImageFolder("album", {2});
    auto& scan = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_TRUE(scan.sourcesNeedingReconnect().contains(sources[0].id));
    EXPECT_EQ(analyzer->started(), std::vector<int>{2});
    // A folder that cannot be reached says nothing about its photos, so their records must
    // survive. Dropping them would lose the people found there whenever a drive is unplugged.
    EXPECT_TRUE(scan.scanData().assetInfo.contains(earlier));
    // Only the photo in "album" is counted; photo 1 lies in the folder without access.
    EXPECT_EQ(scan.totalToScan(), 1);
}

// Screens refresh from scanDataChanged, so it comes for every change, also while the scan
// holds back the people refreshes; a reset afterwards leaves no progress behind.
TEST_F(ScanFixture, EveryChangeIsAnnouncedAndAResetClearsTheProgress)
{
    makeImageFolder("album", {1, 2, 3});
    auto& scan = startScanEngine();
    int announced = 0;
    int announcedWhileSuppressed = 0;
    QObject::connect(&scan, &FullLibraryScanViewModel::scanDataChanged, &scan, [&] {
        ++announced;
        if (scan.suppressPeopleRefresh())
            ++announcedWhileSuppressed;
    });
    QSignalSpy peopleRefreshes(&scan, &FullLibraryScanViewModel::peopleChanged);
    const qint64 revision = scan.scanRevision();
    ASSERT_TRUE(runScanToEnd());
    // At least one announcement for each of the three results. Other changes during the scan may
    // add more, so no exact number is asked for.
    EXPECT_GE(announcedWhileSuppressed, 3);
    EXPECT_LT(peopleRefreshes.count(), announced);
    EXPECT_GT(scan.scanRevision(), revision);
    ASSERT_EQ(scan.totalToScan(), 3);
    ASSERT_EQ(scan.scannedCount(), 3);

    // These spies are created after the scan, so they count only what the reset sends.
    QSignalSpy scanned(&scan, &FullLibraryScanViewModel::scannedCountChanged);
    QSignalSpy total(&scan, &FullLibraryScanViewModel::totalToScanChanged);
    const int before = announced;
    scan.resetAllScanData();
    EXPECT_EQ(scan.scannedCount(), 0);
    EXPECT_EQ(scan.totalToScan(), 0);
    // With a total of 0 the progress must read as 0.0, not as the result of dividing by zero.
    EXPECT_EQ(scan.scanProgress(), 0.0);
    EXPECT_EQ(scanned.count(), 1);
    EXPECT_EQ(total.count(), 1);
    EXPECT_EQ(announced, before + 1);
}

namespace {

// Notes the threads the scan reads the library on.
class ThreadNotingLibrary : public FakePhotoLibrary {
public:
    QList<PhotoAsset> fetchAllImageAssets() override
    {
        note();
        return FakePhotoLibrary::fetchAllImageAssets();
    }
    QList<PhotoAsset> fetchAssets(const QStringList& localIdentifiers) override
    {
        note();
        return FakePhotoLibrary::fetchAssets(localIdentifiers);
    }
    QSet<QThread*> threads() const
    {
        // The set is copied while the lock is held, so the caller can go through it even if
        // another thread is still noting.
        std::lock_guard lock(m_lock);
        return m_threads;
    }

private:
    void note()
    {
        // Calls may come from several workers at once. The lock covers just the insertion and is
        // free again before the base class does its own work.
        std::lock_guard lock(m_lock);
        m_threads.insert(QThread::currentThread());
    }
    mutable std::mutex m_lock;
    QSet<QThread*> m_threads;
};

} // namespace

// Listing the library, looking its stored photos up and loading the analysis read files:
// none of it may hold the GUI thread.
TEST_F(ScanFixture, ListingLookupsAndLoadingTheAnalysisRunOffTheGuiThread)
{
    settings->setBool("Trelvane.photosLibraryEnabled", true);
    auto noting = std::make_shared<ThreadNotingLibrary>();
    // The service made with the fixture still refers to the first fake library, so it is rebuilt
    // on this one. The second pointer keeps the derived type, needed later for threads().
    library = noting;
    photoLibrary = std::make_shared<PhotoLibraryService>(library);
    library->add("kept", Date{1}, namedImage(1));
    library->add("new", Date{2}, namedImage(2));
    LibraryScanData data;
    // One photo is already stored and one is new, so the scan has both a record to look up and
    // something to analyse. Without the new one the analysis would not be loaded.
    addPhoto(data, "photos:kept", "Apple Photos Library");
    storeScanData(data);
    auto& scan = startScanEngine();
    QThread* loadedOn = nullptr;
    scan.setScanEnvironment({[&] {
                                 loadedOn = QThread::currentThread();
                                 return std::static_pointer_cast<ScanAnalyzer>(analyzer);
                             },
                             8});
    ASSERT_TRUE(runScanToEnd());

    EXPECT_TRUE(scan.scanData().scannedAssetIDs.contains("photos:new"));
    const QSet<QThread*> threads = noting->threads();
    // Without this check the next one would also pass if the library had never been read.
    EXPECT_FALSE(threads.isEmpty());
    // The test itself runs on the GUI thread, so its current thread is the one that must not
    // appear.
    EXPECT_FALSE(threads.contains(QThread::currentThread()));
    ASSERT_NE(loadedOn, nullptr);
    EXPECT_NE(loadedOn, QThread::currentThread());
}
