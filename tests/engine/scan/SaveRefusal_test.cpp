#include "ScanFixture.h"

#include "services/storage/PersistenceStore.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Records every alert and answers it with its default button.
class RecordingPresenter final : public Presenter {
public:
    QCoro::Task<int> present(AlertRequest request) override
    {
        requests.push_back(request);
        co_return request.defaultButton;
    }
    std::vector<AlertRequest> requests;
};

class SaveRefusal : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        presenter = recorder;
    }
    std::shared_ptr<RecordingPresenter> recorder = std::make_shared<RecordingPresenter>();
};

// The store keeps a data file it could not read and saves nothing over it; the user must
// learn that this session's results are not kept, once, and can still scan.
TEST_F(SaveRefusal, AnUnreadableDataFileIsReportedAtTheFirstSaveOnlyAndScansStillRun)
{
    // A folder where the file belongs cannot be read as a file, even by the superuser.
    ASSERT_TRUE(QDir().mkpath(scanDataFilePath()));
    makeImageFolder("folder", {1, 2});
    PersistenceStore probe(*settings, scanDataFilePath());
    probe.loadOnQueue();
    const auto refusal = probe.saveRefusal();
    ASSERT_TRUE(refusal && !refusal->systemReason.isEmpty());

    auto& engine = startScanEngine();
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder->requests.empty()) << "nothing was saved yet";

    engine.removeAssets({"file:/not/scanned.jpg"});
    EXPECT_TRUE(engine.statusText().startsWith("Scan data not saved:")) << engine.statusText().toStdString();
    EXPECT_TRUE(engine.statusText().contains(refusal->systemReason));
    ASSERT_TRUE(waitFor([&] { return !recorder->requests.empty(); }));
    const AlertRequest& alert = recorder->requests.front();
    EXPECT_EQ(alert.title, "Scan Data Not Saved");
    EXPECT_TRUE(alert.message.contains(scanDataFilePath()));
    EXPECT_TRUE(alert.message.contains(refusal->systemReason));

    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(engine.statusText(), "Scan complete. 2 people found across 2 photos.");
    EXPECT_EQ(engine.scanData().scannedAssetIDs.size(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder->requests.size(), 1u);
    EXPECT_TRUE(QFileInfo(scanDataFilePath()).isDir());
}

TEST_F(SaveRefusal, SavesThatGoThroughSayNothing)
{
    auto& engine = startScanEngine();
    engine.removeAssets({"file:/not/scanned.jpg"});
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.statusText(), "Not started");
    EXPECT_TRUE(recorder->requests.empty());
}

} // namespace
