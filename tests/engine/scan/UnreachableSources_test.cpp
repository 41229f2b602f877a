#include "ScanFixture.h"

#include "engine/UnreachableSources.h"

#include <QDir>
#include <QFile>

#include <atomic>

namespace {

TEST(UnreachableSources, NamesEverySourceAndSaysItsPhotosAreKept)
{
    EXPECT_EQ(UnreachableSources::sentence({}), "");
    EXPECT_EQ(UnreachableSources::sentence({"photos"}),
              QString::fromUtf8("\u201Cphotos\u201D could not be reached, so it was not scanned; its photos are kept."));
    EXPECT_EQ(UnreachableSources::sentence({"a", "b", "%1"}),
              QString::fromUtf8("\u201Ca\u201D, \u201Cb\u201D and \u201C%1\u201D could not be reached, so they were not "
                                "scanned; their photos are kept."));
    EXPECT_EQ(UnreachableSources::note({}), "");
    EXPECT_EQ(UnreachableSources::note({"drive"}),
              QString::fromUtf8("\u201Cdrive\u201D was not scanned: not connected"));
    EXPECT_EQ(UnreachableSources::note({"a", "b"}),
              QString::fromUtf8("\u201Ca\u201D and \u201Cb\u201D were not scanned: not connected"));
}

// A folder removed while Trelvane runs: the next scan's end names it, and the reconnect
// banner (which follows sourcesNeedingReconnect) shows it without a restart.
TEST_F(ScanFixture, ASourceRemovedWhileRunningIsToldAtTheScansEndAndKeepsItsPhotos)
{
    const QString gone = makeImageFolder("photos", {1, 2});
    makeImageFolder("album", {3});
    auto& e = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(e.statusText(), "Scan complete. 3 people found across 3 photos.");
    ASSERT_TRUE(e.sourcesNeedingReconnect().isEmpty());
    const LibraryScanData before = e.scanData();

    ASSERT_TRUE(QDir(gone).removeRecursively());
    QSignalSpy reconnect(&e, &FullLibraryScanViewModel::sourcesNeedingReconnectChanged);
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(e.statusText(), QString::fromUtf8("Nothing new to scan. \u201Cphotos\u201D could not be reached, so it "
                                                "was not scanned; its photos are kept."));
    EXPECT_EQ(e.sourcesNeedingReconnect(), FullLibraryScanViewModel::UuidSet{sources[0].id});
    EXPECT_GE(reconnect.size(), 1);
    EXPECT_EQ(e.scanData().assetInfo.keys().size(), before.assetInfo.size());
    EXPECT_EQ(e.people().size(), 3);

    // Back under its name: found again, and nothing is said of it.
    ASSERT_TRUE(QDir().mkpath(gone));
    for (int name : {1, 2, 4})
        ASSERT_TRUE(namedImage(name).save(gone + QStringLiteral("/photo-%1.png").arg(name)));
    ASSERT_TRUE(runScanToEnd());
    EXPECT_TRUE(e.sourcesNeedingReconnect().isEmpty());
    EXPECT_EQ(e.statusText(), "Scan complete. 4 people found across 4 photos.");
}

// A source that is a drive of its own, unplugged: its empty mount folder stays. The scan
// skips it, keeps its photos, names it at its end, and forgets it once the drive is back.
TEST_F(ScanFixture, ASourceOnAnUnpluggedDriveIsSkippedNamedAndKept)
{
    const QString drive = makeImageFolder("drive", {1, 2});
    makeImageFolder("album", {3});
    std::atomic<bool> plugged = true; // asked by the walk on a worker
    folderScan = std::make_shared<FolderScanService>([&](const QString& folder) -> std::optional<quint64> {
        return plugged && (folder == drive || folder.startsWith(drive + u'/')) ? 2 : 1;
    });
    auto& e = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    ASSERT_TRUE(e.lastScanSkippedSources().isEmpty());
    const LibraryScanData before = e.scanData();

    // Unplugged: the files go with the drive, the folder stays.
    plugged = false;
    for (int name : {1, 2})
        ASSERT_TRUE(QFile::remove(drive + QStringLiteral("/photo-%1.png").arg(name)));
    QSignalSpy skipped(&e, &FullLibraryScanViewModel::lastScanSkippedSourcesChanged);
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(e.lastScanSkippedSources(), QStringList{"drive"});
    EXPECT_EQ(skipped.size(), 1);
    EXPECT_EQ(e.statusText(), QString::fromUtf8("Nothing new to scan. \u201Cdrive\u201D could not be reached, so it "
                                                "was not scanned; its photos are kept."));
    EXPECT_EQ(e.folderAbsence(sources[0].id), SourceConnection::Absence::driveNotConnected);
    EXPECT_EQ(e.scanData().assetInfo.size(), before.assetInfo.size());
    EXPECT_EQ(e.people().size(), 3);

    plugged = true;
    for (int name : {1, 2})
        ASSERT_TRUE(namedImage(name).save(drive + QStringLiteral("/photo-%1.png").arg(name)));
    ASSERT_TRUE(runScanToEnd());
    EXPECT_TRUE(e.lastScanSkippedSources().isEmpty());
    EXPECT_FALSE(e.folderAbsence(sources[0].id));
    EXPECT_EQ(e.statusText(), "Nothing new to scan.");
}

} // namespace
