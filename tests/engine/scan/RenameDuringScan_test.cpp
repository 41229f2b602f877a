#include "ScanFixture.h"

#include <QSemaphore>

#include <atomic>
#include <variant>

namespace {

// Holds a folder's walk once it has listed its files, until the test lets it go. Shared with
// the walker, which may outlive a test that failed.
class HeldWalk {
public:
    explicit HeldWalk(QString folder) : m_folder(QDir::cleanPath(std::move(folder))) {}
    ~HeldWalk() { m_go.release(1000); }

    static FolderScanService::DeviceQuery deviceQuery(std::shared_ptr<HeldWalk> walk)
    {
        return [walk](const QString& folder) -> std::optional<quint64> {
            if (folder == walk->m_folder && walk->m_holding.exchange(false)) {
                walk->m_reached.release();
                walk->m_go.tryAcquire(1, 60000);
            }
            return 1;
        };
    }
    void holdNextWalk() { m_holding = true; }
    bool reached() { return m_reached.tryAcquire(); }
    void release() { m_go.release(); }

private:
    const QString m_folder;
    std::atomic<bool> m_holding = false;
    QSemaphore m_reached;
    QSemaphore m_go;
};

// The user renames a scanned photo in the viewer while a scan walks the folders: the next
// walk lists it under its new name, which the data already holds.
TEST_F(ScanFixture, APhotoRenamedWhileTheScanWalksKeepsItsOneFace)
{
    const QString first = makeImageFolder("first", {1});
    const QString second = makeImageFolder("second", {2});
    const auto walk = std::make_shared<HeldWalk>(first);
    folderScan = std::make_shared<FolderScanService>(HeldWalk::deviceQuery(walk));
    auto& scan = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    ASSERT_EQ(scan.scanData().faces.size(), 2);

    walk->holdNextWalk();
    scan.startScan();
    ASSERT_TRUE(waitFor([&] { return walk->reached(); }));
    const auto renamed = scan.renamePhoto(fileId(second + "/photo-2.png"), QStringLiteral("renamed"));
    ASSERT_TRUE(std::holds_alternative<QString>(renamed));
    const QString identifier = std::get<QString>(renamed);
    walk->release();
    ASSERT_TRUE(waitFor([&] { return !scan.isScanning(); }));

    EXPECT_EQ(analyzer->started(), (std::vector<int>{1, 2})) << "only the first scan analyses";
    const LibraryScanData& data = scan.scanData();
    EXPECT_EQ(data.faces.size(), 2);
    EXPECT_EQ(std::count_if(data.faces.cbegin(), data.faces.cend(),
                            [&](const FaceRecord& face) { return face.assetLocalIdentifier == identifier; }),
              1);
    EXPECT_EQ(data.scannedAssetIDs, QSet<QString>({fileId(first + "/photo-1.png"), identifier}));
    EXPECT_EQ(scan.statusText().toStdString(), "Nothing new to scan.");
}

} // namespace
