#include "LibraryFolderFixture.h"

#include "platform/RawFileNames.h"

namespace {

// Collects what the scan logs while it lives.
class ScanLog {
public:
    ScanLog()
    {
        lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (QByteArrayView(context.category) == "trelvane.scan")
                lines().append(message);
        });
    }
    ~ScanLog() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }

private:
    QtMessageHandler m_previous;
};

class UnreadableFileNames : public LibraryFolderFixture {};

} // namespace

// A Latin-1 name, from an old camera or a share, cannot be named by a photo identifier: it is
// skipped in folders and in the library alike, and the scan says how many it skipped.
TEST_F(UnreadableFileNames, NamesThatAreNotValidUtf8AreSkippedAndCounted)
{
    const QString folder = makeImageFolder("camera", {1});
    using namespace RawFileNames;
    ASSERT_TRUE(createFile(join(folder, latin1Cafe), pngBytes(namedImage(2))));
    ASSERT_TRUE(namedImage(3).save(libraryRoot + "/good.png"));
    ASSERT_TRUE(createFile(join(libraryRoot, latin1Cafe), pngBytes(namedImage(4))));
    ScanLog log;
    auto& scan = startScanEngine();
    ASSERT_TRUE(runScanToEnd());

    QStringList recorded = scan.scanData().assetInfo.keys();
    recorded.sort();
    EXPECT_EQ(recorded, QStringList({"file:" + folder + "/photo-1.png", "photos:good.png"}));
    EXPECT_EQ(scan.scanData().scannedAssetIDs.size(), 2);
    EXPECT_TRUE(log.lines().contains("Scan finished: 2 new item(s) scanned, 2 file name(s) skipped as not valid UTF-8"))
        << log.lines().join('\n').toStdString();

    ASSERT_TRUE(runScanToEnd());
    EXPECT_TRUE(log.lines().contains("Scan finished: 0 new item(s) scanned, 2 file name(s) skipped as not valid UTF-8"))
        << log.lines().join('\n').toStdString();
}

// A file gone between the listing and its turn names nothing: it is not recorded as scanned,
// so it cannot stand in the data as a photo without a picture.
TEST_F(UnreadableFileNames, AFileGoneBeforeItsTurnIsNotRecorded)
{
    settings->setBool("Trelvane.photosLibraryEnabled", false);
    const QString folder = makeImageFolder("three", {1, 2, 3});
    analyzer->gated = true;
    auto& scan = startScanEngine(1); // two at a time
    scan.startScan();
    ASSERT_TRUE(waitFor([&] { return analyzer->started().size() == 2; }));
    const std::vector<int> started = analyzer->started();
    int last = 0;
    for (int name : {1, 2, 3})
        if (std::find(started.begin(), started.end(), name) == started.end())
            last = name;
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/photo-%1.png").arg(last)));
    for (int name : started)
        analyzer->release(name);
    ASSERT_TRUE(waitFor([&] { return !scan.isScanning(); }));

    EXPECT_EQ(scan.scannedCount(), 3);
    const QString gone = "file:" + folder + QStringLiteral("/photo-%1.png").arg(last);
    EXPECT_FALSE(scan.scanData().assetInfo.contains(gone));
    EXPECT_FALSE(scan.scanData().scannedAssetIDs.contains(gone));
    EXPECT_EQ(scan.scanData().assetInfo.size(), 2);
}
