#include "ScanFixture.h"

#include "engine/RecordingPresenter.h"
#include "platform/LogCapture.h"
#include "services/records/PhotoIdentifier.h"
#include "services/storage/PersistenceStore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace {

class SaveReports : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        presenter = recorder;
    }

    // A folder where the settings file belongs, or the file back in its place.
    void breakSettingsFile()
    {
        const QString file = settings->filePath();
        ASSERT_TRUE(!QFile::exists(file) || QFile::rename(file, file + ".kept"));
        ASSERT_TRUE(QDir().mkpath(file));
    }
    void repairSettingsFile()
    {
        const QString file = settings->filePath();
        ASSERT_TRUE(QDir(file).removeRecursively());
        ASSERT_TRUE(!QFile::exists(file + ".kept") || QFile::rename(file + ".kept", file));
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

    long questionsAsked() const
    {
        return std::count_if(recorder->requests.cbegin(), recorder->requests.cend(),
                             [](const AlertRequest& r) { return r.title == "Quit Without Saving?"; });
    }

    std::shared_ptr<RecordingPresenter> recorder = std::make_shared<RecordingPresenter>();
};

// The store keeps anything at the data path it cannot read as a file and saves nothing over
// it; the user learns at start that this session's results are not kept, once, and can
// still scan.
TEST_F(SaveReports, AnUnreadableDataFileIsToldAtStartOnlyAndScansStillRun)
{
    makeImageFolder("folder", {1, 2});
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
    } cases[] = {
        {"a folder", [](const QString& path) { return QDir().mkpath(path); }},
        {"a FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
    };
    for (const auto& c : cases) {
        engine.reset();
        recorder->requests.clear();
        QDir(scanDataFilePath()).removeRecursively();
        QFile::remove(scanDataFilePath());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(scanDataFilePath()).path()));
        ASSERT_TRUE(c.make(scanDataFilePath())) << c.name;
        PersistenceStore probe(*settings, scanDataFilePath());
        probe.loadOnQueue();
        const auto refusal = probe.saveRefusal();
        ASSERT_TRUE(refusal && !refusal->systemReason.isEmpty()) << c.name;

        auto& engine = startScanEngine();
        ASSERT_TRUE(waitFor([&] { return !recorder->requests.empty(); })) << c.name;
        const AlertRequest& alert = recorder->requests.front();
        EXPECT_EQ(alert.title, "Scan Data Not Saved") << c.name;
        EXPECT_TRUE(alert.message.contains(scanDataFilePath())) << c.name;
        EXPECT_TRUE(alert.message.contains(refusal->systemReason)) << c.name;
        EXPECT_TRUE(engine.statusText().startsWith("Scan data not saved:")) << engine.statusText().toStdString();

        engine.removeAssets({"file:/not/scanned.jpg"});
        ASSERT_TRUE(runScanToEnd()) << c.name;
        EXPECT_EQ(engine.statusText(), "Scan complete. 2 people found across 2 photos.") << c.name;
        EXPECT_EQ(engine.scanData().scannedAssetIDs.size(), 2) << c.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(recorder->requests.size(), 1u) << c.name;
        EXPECT_FALSE(QFileInfo(scanDataFilePath()).isFile()) << c.name << ": nothing was written in its place";
    }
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

// A failed write is told once while writes keep failing, not after one went through, and
// again when a write fails after that: for the scan data and for the settings alike.
TEST_F(SaveReports, AFailureAfterAWriteThatWentThroughIsToldAgain)
{
    const QUuid person = storePerson();
    auto& engine = startScanEngine();
    int names = 0;
    const struct {
        const char* title;
        std::function<void()> breakIt;
        std::function<void()> repair;
        std::function<void()> change; // returns once the write was tried
    } cases[] = {
        {"Scan Data Not Saved", [&] { breakDataFolder(); }, [&] { repairDataFolder(); },
         [&] {
             engine.renamePerson(person, QStringLiteral("Anna %1").arg(++names));
             engine.finishSaving();
         }},
        {"Settings Not Saved", [&] { breakSettingsFile(); }, [&] { repairSettingsFile(); },
         [&] {
             settings->setInt("Trelvane.test", ++names);
             settings->sync();
         }},
    };
    for (const auto& c : cases) {
        recorder->requests.clear();
        const auto told = [&] {
            QCoreApplication::processEvents();
            return std::count_if(recorder->requests.cbegin(), recorder->requests.cend(),
                                 [&](const AlertRequest& r) { return r.title == c.title; });
        };
        c.breakIt();
        c.change();
        ASSERT_TRUE(waitFor([&] { return told() == 1; })) << c.title;
        c.change();
        EXPECT_EQ(told(), 1) << c.title << ": failures in a row are told once";
        c.repair();
        c.change();
        EXPECT_EQ(told(), 1) << c.title;
        c.breakIt();
        c.change();
        EXPECT_TRUE(waitFor([&] { return told() == 2; })) << c.title << ": a new failure is told again";
        c.repair();
    }
    EXPECT_EQ(recorder->requests.size(), 2u) << "nothing else was told";
}

// At quit the settings, which hold the folder sources, are written once more, and asked
// about as the scan data is: one question names whatever still cannot be written.
TEST_F(SaveReports, AQuitWhoseSettingsCannotBeWrittenAsks)
{
    const QUuid person = storePerson();
    const struct {
        const char* name;
        bool dataBroken;
        QStringList named;
    } cases[] = {
        {"the settings", false, {"settings file", "folder sources"}},
        {"both", true, {"Neither the scan data file nor the settings file", "folder sources", "deleted people"}},
    };
    for (const auto& c : cases) {
        recorder->requests.clear();
        recorder->answer.reset();
        auto& engine = startScanEngine();
        breakSettingsFile();
        settings->setInt("Trelvane.test", 1);
        if (c.dataBroken) {
            breakDataFolder();
            engine.renamePerson(person, "Anna");
        }
        EXPECT_FALSE(prepareToQuit()) << c.name << ": the default answer stays";
        const auto isQuestion = [](const AlertRequest& r) { return r.title == "Quit Without Saving?"; };
        EXPECT_EQ(std::count_if(recorder->requests.cbegin(), recorder->requests.cend(), isQuestion), 1) << c.name;
        const auto found = std::find_if(recorder->requests.cbegin(), recorder->requests.cend(), isQuestion);
        ASSERT_NE(found, recorder->requests.cend()) << c.name;
        const AlertRequest question = *found;
        EXPECT_TRUE(question.message.contains(settings->filePath())) << c.name;
        EXPECT_TRUE(question.message.contains("A folder is in the file")) << c.name << ": the settings' reason";
        for (const QString& words : c.named)
            EXPECT_TRUE(question.message.contains(words)) << c.name << ": " << question.message.toStdString();
        EXPECT_EQ(question.message.contains(scanDataFilePath()), c.dataBroken) << c.name;

        recorder->answer = question.destructiveButton;
        EXPECT_TRUE(prepareToQuit()) << c.name;
        repairSettingsFile();
        if (c.dataBroken)
            repairDataFolder();
        recorder->answer.reset();
        const size_t asked = recorder->requests.size();
        EXPECT_TRUE(prepareToQuit()) << c.name << ": room again, nobody is asked";
        EXPECT_EQ(recorder->requests.size(), asked) << c.name;
        QFile written(settings->filePath());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().contains("Trelvane.test")) << c.name << ": written at the quit";
        engine.finishSaving();
    }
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

// A change whose write first fails at quit: the quit's question names the failure, and no
// "Not Saved" alert comes on top of it.
TEST_F(SaveReports, AFailureFirstSeenAtQuitIsOneQuestion)
{
    const QUuid person = storePerson();
    auto& engine = startScanEngine();
    const struct {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> change;
        std::function<void()> repair;
    } cases[] = {
        {"scan data", [&] { breakDataFolder(); }, [&] { engine.renamePerson(person, "Anna"); },
         [&] { repairDataFolder(); }},
        {"settings", [&] { breakSettingsFile(); }, [&] { settings->setInt("Trelvane.test", 1); },
         [&] { repairSettingsFile(); }},
    };
    for (const auto& c : cases) {
        recorder->requests.clear();
        c.breakIt();
        c.change();
        EXPECT_FALSE(prepareToQuit()) << c.name;
        engine.finishSaving();
        QCoreApplication::processEvents();
        ASSERT_EQ(recorder->requests.size(), 1u) << c.name;
        EXPECT_EQ(questionsAsked(), 1) << c.name;
        c.repair();
    }
}

// A signal from the session or the system: nobody may be there to answer. Before the
// question nothing is asked; while it is open it is settled, the data is written once more,
// and whatever still cannot be kept is logged.
TEST_F(SaveReports, AQuitInsistedOnAsksNothingMoreSavesOnceMoreAndLogsWhatIsLost)
{
    const struct {
        const char* name;
        bool whileAsked;
        bool roomAgain; // before the insistence
        const char* stored;
    } cases[] = {
        {"before the question", false, false, "Person 1"},
        {"while asked, still no room", true, false, "Person 1"},
        {"while asked, room again", true, true, "Anna"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        recorder->requests.clear();
        const QUuid person = storePerson();
        auto& engine = startScanEngine();
        recorder->heldTitle = "Quit Without Saving?";
        breakDataFolder();
        engine.renamePerson(person, "Anna");
        LogCapture log("Persistence");
        if (!c.whileAsked)
            engine.insistOnQuitting();
        std::optional<bool> quits;
        auto quitting = [&]() -> QCoro::Task<> { quits = co_await engine.prepareToQuit(); };
        quitting();
        if (c.whileAsked) {
            ASSERT_TRUE(waitFor([&] { return recorder->held.size() == 1; }));
            if (c.roomAgain)
                repairDataFolder();
            engine.insistOnQuitting();
            engine.insistOnQuitting(); // a second signal changes nothing
        }
        ASSERT_TRUE(waitFor([&] { return quits.has_value(); }));
        EXPECT_TRUE(*quits);
        EXPECT_EQ(questionsAsked(), c.whileAsked ? 1 : 0);
        EXPECT_EQ(log.contains(QtCriticalMsg, "Quitting without the latest scan data"), !c.roomAgain);
        recorder->answerHeld(1);
        QCoreApplication::processEvents();
        EXPECT_EQ(recorder->requests.size(), size_t(c.whileAsked ? 1 : 0)) << "no alert after the question";
        if (!c.roomAgain)
            repairDataFolder();
        EXPECT_EQ(storedName(person), c.stored);
    }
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
    breakSettingsFile();
    settings->setBool("Trelvane.photosLibraryEnabled", false);
    ASSERT_TRUE(waitFor([&] { return !recorder->requests.empty(); }));
    EXPECT_EQ(recorder->requests.front().title, "Settings Not Saved");
    EXPECT_TRUE(recorder->requests.front().message.contains(settingsFile));
    // Named as a failed save of the scan data names it (a folder stands where the file belongs).
    EXPECT_TRUE(recorder->requests.front().message.contains("Reason: A folder is in the file"))
        << recorder->requests.front().message.toStdString();
    settings->sync();
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder->requests.size(), 1u);
    repairSettingsFile();
}

} // namespace
