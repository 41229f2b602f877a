#include "ScanFixture.h"

#include "engine/RecordingPresenter.h"
#include "services/records/PhotoIdentifier.h"
#include "services/storage/PersistenceStore.h"

#include <QDir>
#include <QFileInfo>

namespace {

class SaveReports : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        presenter = recorder;
    }

    // The data folder becomes a file, so nothing can be written in it, or turns back.
    void breakDataFolder()
    {
        const QString folder = QFileInfo(scanDataFilePath()).path();
        ASSERT_TRUE(QDir().rename(folder, folder + ".kept"));
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    void repairDataFolder()
    {
        const QString folder = QFileInfo(scanDataFilePath()).path();
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QDir().rename(folder + ".kept", folder));
    }

    // Data with one person, "Person 1", on one photo.
    QUuid storePerson()
    {
        LibraryScanData data;
        addPhoto(data, "photos:a", PhotoIdentifier::photosLibrarySourceLabel.toString());
        const PersonRecord person = addPerson(data, "Person 1", "photos:a");
        addFace(data, person, "photos:a");
        storeScanData(data);
        return person.id;
    }

    QString storedName(const QUuid& id) const
    {
        for (const PersonRecord& person : PersistenceStore(*settings, scanDataFilePath()).loadOnQueue().persons)
            if (person.id == id)
                return person.name;
        return "<none>";
    }

    bool prepareToQuit()
    {
        std::optional<bool> answer;
        auto task = [&]() -> QCoro::Task<> { answer = co_await engine->prepareToQuit(); };
        task();
        return waitFor([&] { return answer.has_value(); }) && *answer;
    }

    std::shared_ptr<RecordingPresenter> recorder = std::make_shared<RecordingPresenter>();
};

// The store keeps a data file it could not read and saves nothing over it; the user must
// learn that this session's results are not kept, once, and can still scan.
TEST_F(SaveReports, AnUnreadableDataFileIsReportedAtTheFirstSaveOnlyAndScansStillRun)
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

TEST_F(SaveReports, SavesThatGoThroughSayNothing)
{
    auto& engine = startScanEngine();
    engine.removeAssets({"file:/not/scanned.jpg"});
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.statusText(), "Not started");
    EXPECT_TRUE(recorder->requests.empty());
}

// A failed write is told once, with its reason; the change stays in the window and is
// written with the next change once the disk takes it.
TEST_F(SaveReports, AFailedWriteIsToldOnceAndTheNextChangeSavesEverything)
{
    const QUuid person = storePerson();
    auto& engine = startScanEngine();
    breakDataFolder();
    engine.renamePerson(person, "Anna");
    ASSERT_TRUE(waitFor([&] { return !recorder->requests.empty(); }));
    const AlertRequest& alert = recorder->requests.front();
    EXPECT_EQ(alert.title, "Scan Data Not Saved");
    EXPECT_TRUE(alert.message.contains(scanDataFilePath()));
    EXPECT_TRUE(alert.message.contains("Not a directory")) << alert.message.toStdString();
    EXPECT_TRUE(engine.statusText().startsWith("Scan data not saved:")) << engine.statusText().toStdString();

    engine.renamePerson(person, "Anna B");
    engine.finishSaving();
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder->requests.size(), 1u) << "told once per run";
    EXPECT_TRUE(engine.scanDataNotSaved());

    repairDataFolder();
    EXPECT_EQ(storedName(person), "Person 1");
    engine.renamePerson(person, "Anna");
    engine.finishSaving();
    EXPECT_FALSE(engine.scanDataNotSaved());
    EXPECT_EQ(storedName(person), "Anna");
}

// Quitting saves once more; only when that fails too is the user asked, and "Cancel" keeps
// the window (and the changes) for another try.
TEST_F(SaveReports, AQuitWhoseSaveFailsAsksBeforeTheChangesAreDropped)
{
    const QUuid person = storePerson();
    auto& engine = startScanEngine();
    breakDataFolder();
    engine.renamePerson(person, "Anna");
    ASSERT_TRUE(waitFor([&] { return recorder->requests.size() == 1; }));

    EXPECT_FALSE(prepareToQuit()) << "the default answer stays";
    ASSERT_EQ(recorder->requests.size(), 2u);
    const AlertRequest& question = recorder->requests.back();
    EXPECT_EQ(question.title, "Quit Without Saving?");
    EXPECT_EQ(question.buttons.value(question.destructiveButton), "Quit Anyway");
    EXPECT_NE(question.defaultButton, question.destructiveButton);
    EXPECT_TRUE(question.message.contains(scanDataFilePath()));

    recorder->answer = question.destructiveButton;
    EXPECT_TRUE(prepareToQuit());
    EXPECT_EQ(recorder->requests.size(), 3u);

    // Room again: the quit's own save keeps the change and nobody is asked.
    repairDataFolder();
    EXPECT_TRUE(prepareToQuit());
    EXPECT_EQ(recorder->requests.size(), 3u);
    EXPECT_EQ(storedName(person), "Anna");
}

TEST_F(SaveReports, AQuitAfterSavesThatWentThroughAsksNothing)
{
    const QUuid person = storePerson();
    auto& engine = startScanEngine();
    engine.renamePerson(person, "Anna");
    EXPECT_TRUE(prepareToQuit());
    EXPECT_TRUE(recorder->requests.empty());
    EXPECT_EQ(storedName(person), "Anna");
}

// Start-up moves undecodable data aside and says where, once.
TEST_F(SaveReports, DataMovedAsideAtStartUpIsToldWithItsNewName)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(scanDataFilePath()).path()));
    QFile damaged(scanDataFilePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"persons\":");
    damaged.close();
    startScanEngine();
    ASSERT_TRUE(waitFor([&] { return !recorder->requests.empty(); }));
    const QStringList moved = QDir(QFileInfo(scanDataFilePath()).path()).entryList({"scan-data.unreadable-*"});
    ASSERT_EQ(moved.size(), 1);
    const AlertRequest& alert = recorder->requests.front();
    EXPECT_TRUE(alert.message.contains(QFileInfo(scanDataFilePath()).path() + "/" + moved.front()))
        << alert.message.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder->requests.size(), 1u);
}

// Data a newer version wrote stays as it is; the first save says why nothing is saved.
TEST_F(SaveReports, DataOfANewerVersionIsNeverOverwrittenAndTheUserIsToldWhy)
{
    storePerson();
    QFile file(scanDataFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray newer = file.readAll();
    file.close();
    ASSERT_TRUE(newer.contains("\"schemaVersion\":2"));
    newer.replace("\"schemaVersion\":2", "\"schemaVersion\":5");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(newer);
    file.close();

    auto& engine = startScanEngine();
    ASSERT_EQ(engine.scanData().persons.size(), 1);
    engine.renamePerson(engine.scanData().persons.front().id, "Anna");
    ASSERT_TRUE(waitFor([&] { return !recorder->requests.empty(); }));
    EXPECT_EQ(recorder->requests.front().title, "Scan Data Not Saved");
    EXPECT_TRUE(recorder->requests.front().message.contains("newer version")) << recorder->requests.front().message.toStdString();
    engine.finishSaving();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), newer);
}

// The settings are written by a worker a moment after a change; a write that fails is told
// like a failed save of the scan data, once.
TEST_F(SaveReports, AFailedSettingsWriteIsTold)
{
    startScanEngine();
    const QString settingsFile = settings->filePath();
    ASSERT_TRUE(QFile::rename(settingsFile, settingsFile + ".kept") || !QFile::exists(settingsFile));
    ASSERT_TRUE(QDir().mkpath(settingsFile)); // a folder where the file belongs
    settings->setBool("Trelvane.photosLibraryEnabled", false);
    ASSERT_TRUE(waitFor([&] { return !recorder->requests.empty(); }));
    EXPECT_EQ(recorder->requests.front().title, "Settings Not Saved");
    EXPECT_TRUE(recorder->requests.front().message.contains(settingsFile));
    settings->sync();
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder->requests.size(), 1u);
    QDir(settingsFile).removeRecursively();
}

} // namespace
