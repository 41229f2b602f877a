/*
 * Runs PersistenceStore against real files in a temporary folder and checks what loading, saving
 * and removing leave on disk. Loading decides a store's later behaviour: it copies an old format
 * aside, moves undecodable text away, or records a refusal that blocks that store's saves. Saves
 * go through a queue, so tests that need a certain order first block that queue with a promise,
 * ask for their work, then release it and wait. Results are mostly read through a second store or
 * straight from the file, so that they show what was written rather than what a store remembers.
 */
#include "services/storage/PersistenceStore.h"

#include "StorageTestSupport.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "services/analysis/FaceDescriptorVersion.h"
#include "services/records/RecordJson.h"
#include "services/storage/FaceDescriptorRecord.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <future>
#include <chrono>
#include <thread>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PersistenceStoreTest : public ::testing::Test {
protected:
    // The paths below are built from dir, and members are initialised in the order of declaration,
    // so dir has to stay first. It is also destroyed last, which removes the folder after the
    // settings object is gone.
    QTemporaryDir dir;
    Settings settings{dir.filePath("settings.ini")};
    QString folder = dir.filePath("Trelvane");
    QString file = folder + "/scan-data.json";
    QString backup = folder + "/scan-data.pre-v2.json";

    QStringList unreadableFiles() const
    {
        return QDir(folder).entryList({"scan-data.unreadable-*"}, QDir::Files, QDir::Name);
    }
};

TEST_F(PersistenceStoreTest, firstStartCreatesTheFolderAndWritesNothing)
{
    const QString standardFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trelvane";
    QDir(standardFolder).removeRecursively();
    // Given no path, the store chooses scan-data.json in the standard folder, and the constructor
    // already creates that folder. Loading then adds nothing to it.
    PersistenceStore store(settings);
    EXPECT_EQ(store.fileURL(), standardFolder + "/scan-data.json");
    EXPECT_TRUE(QFileInfo(standardFolder).isDir());
    const LibraryScanData loaded = store.loadOnQueue();
    EXPECT_EQ(loaded, LibraryScanData{});
    EXPECT_EQ(loaded.schemaVersion, 2);
    EXPECT_TRUE(QDir(standardFolder).isEmpty());
}

TEST_F(PersistenceStoreTest, savedDataLoadsBackAsVersionTwo)
{
    PersistenceStore store(settings, file);
    LibraryScanData data = sampleScanData(4);
    // The version is lowered to show that saving writes 2 whatever the caller's value holds. The
    // expected value is raised to 2 further down, before the comparison.
    data.schemaVersion = 1;
    store.save(data);
    EXPECT_EQ(data.schemaVersion, 1) << "the caller's value is not changed";
    const LibraryScanData loaded = PersistenceStore(settings, file).loadOnQueue();
    data.schemaVersion = 2;
    EXPECT_EQ(loaded, data);
    // The trailing star also matches names that extend scan-data.json, so a leftover temporary
    // file beside it would show up here.
    EXPECT_EQ(QDir(folder).entryList({"scan-data.json*"}, QDir::Files), QStringList({"scan-data.json"}))
        << "no temporary file left";
}

TEST_F(PersistenceStoreTest, versionOneFileIsCopiedAsideOnceBeforeItIsRewritten)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // Without a schemaVersion key the file counts as version 1. The unknown key makes the original
    // differ from anything the store would write itself.
    const QByteArray original = R"({"persons":[],"extra":"kept in the copy"})";
    ASSERT_TRUE(writeBytes(file, original));
    {
        PersistenceStore store(settings, file);
        const LibraryScanData loaded = store.loadOnQueue();
        EXPECT_EQ(loaded.schemaVersion, 1);
        // The copy exists right after loading, before any save, so the old text is already kept
        // when the file is rewritten.
        EXPECT_EQ(readAll(backup), original);
        store.save(loaded);
    }
    // With the first copy deleted, a second one would be noticed: the file now holds version 2,
    // and loading it must not create the backup again.
    QFile::remove(backup);
    PersistenceStore second(settings, file);
    EXPECT_EQ(second.loadOnQueue().schemaVersion, 2);
    EXPECT_FALSE(QFile::exists(backup)) << "a version 2 file is not copied";
}

TEST_F(PersistenceStoreTest, existingBackupIsNeverReplaced)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // An empty object loads as version 1 and would normally be copied, but the name of the backup
    // is already taken.
    ASSERT_TRUE(writeBytes(file, "{}"));
    ASSERT_TRUE(writeBytes(backup, "the first backup"));
    PersistenceStore store(settings, file);
    EXPECT_EQ(store.loadOnQueue().schemaVersion, 1);
    EXPECT_EQ(readAll(backup), "the first backup");
}

TEST_F(PersistenceStoreTest, newerVersionLoadsAsDecodedAndIsNeverOverwrittenInTheOlderForm)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // The number 3 is above the version 2 this store writes, and futureKey is unknown to it. Known
    // keys are still decoded, but rewriting the file would lose the rest.
    const QByteArray newer = R"({"schemaVersion":3,"futureKey":[1,2,3],"scannedAssetIDs":["file:\/a"]})";
    ASSERT_TRUE(writeBytes(file, newer));
    PersistenceStore store(settings, file);
    const LibraryScanData loaded = store.loadOnQueue();
    EXPECT_EQ(loaded.schemaVersion, 3);
    EXPECT_EQ(loaded.scannedAssetIDs, QSet<QString>({"file:/a"}));
    EXPECT_FALSE(QFile::exists(backup));

    const auto refusal = store.saveRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->cause, PersistenceStore::SaveRefusal::Cause::newerFormat);
    EXPECT_TRUE(refusal->systemReason.contains("format 3")) << refusal->systemReason.toStdString();
    // All three ways of saving are tried, since each has to respect the refusal. Only the
    // background save tells its caller, by returning false.
    store.save(loaded);
    store.saveQueued(sampleScanData());
    EXPECT_FALSE(store.saveInBackground(sampleScanData()));
    // The queued save must have had its turn before the file is compared, or the comparison could
    // pass too early.
    store.waitForWrites();
    EXPECT_EQ(readAll(file), newer);
}

TEST_F(PersistenceStoreTest, undecodableFileIsMovedAsideAndTheNextSaveStartsFresh)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeBytes(file, "not json"));
    PersistenceStore store(settings, file);
    // The moved file carries the time in seconds in its name. Taking the clock before and after
    // loading gives bounds that hold even when the second changes during the load.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    LogCapture log("Persistence");
    EXPECT_EQ(store.loadOnQueue(), LibraryScanData{});
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    EXPECT_TRUE(log.contains(QtCriticalMsg, "Could not decode scan-data.json:"));

    const QStringList moved = unreadableFiles();
    ASSERT_EQ(moved.size(), 1);
    const auto match = QRegularExpression(R"(^scan-data\.unreadable-(\d+)\.json$)").match(moved[0]);
    ASSERT_TRUE(match.hasMatch()) << moved[0].toStdString();
    EXPECT_GE(match.captured(1).toLongLong(), before);
    EXPECT_LE(match.captured(1).toLongLong(), after);
    EXPECT_EQ(readAll(folder + "/" + moved[0]), "not json");
    EXPECT_FALSE(QFile::exists(file));

    // The store also reports where the file went and why, and the path has to match the name found
    // on disk.
    const auto movedAside = store.movedAside();
    ASSERT_TRUE(movedAside);
    EXPECT_EQ(movedAside->filePath, folder + "/" + moved[0]);
    EXPECT_FALSE(movedAside->reason.isEmpty());

    store.save(sampleScanData());
    EXPECT_TRUE(decodeJson<LibraryScanData>(readAll(file)));
}

TEST_F(PersistenceStoreTest, takenUnreadableNameGetsAFreeVariant)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // Names of an earlier failure in this second and the next, so the clock cannot slip past.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // If the clock reads 100, the names for 100 and 101 are both taken, so the load meets a used
    // name in either second.
    for (qint64 second : {now, now + 1})
        writeBytes(folder + QStringLiteral("/scan-data.unreadable-%1.json").arg(second), "earlier");
    ASSERT_TRUE(writeBytes(file, "[1,"));
    PersistenceStore store(settings, file);
    store.loadOnQueue();
    EXPECT_FALSE(QFile::exists(file));
    // The files are told apart by content, because the form of the free name is not fixed here.
    // Two old files must survive beside the one just moved, which proves that neither was
    // overwritten.
    int earlier = 0, moved = 0;
    for (const QString& name : unreadableFiles()) {
        const QByteArray content = readAll(folder + "/" + name);
        earlier += content == "earlier";
        moved += content == "[1,";
    }
    EXPECT_EQ(earlier, 2);
    EXPECT_EQ(moved, 1);
    // Moving the file under another name still counts as success, so the store stays free to save.
    EXPECT_FALSE(store.saveRefusal());
}

TEST_F(PersistenceStoreTest, fileThatCannotBeMovedAsideIsNeverReplaced)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (qint64 second : {now, now + 1}) {
        const QString stem = folder + QStringLiteral("/scan-data.unreadable-%1").arg(second);
        writeBytes(stem + ".json", "taken");
        // The plain name and the variants 2 to 100 make 100 taken names for each second, 200 files
        // in all. That uses up the names the store will try.
        for (int variant = 2; variant <= 100; ++variant)
            writeBytes(stem + QStringLiteral("-%1.json").arg(variant), "taken");
    }
    // This is valid JSON, but persons has to be an array, so decoding fails on the type and not on
    // the syntax.
    ASSERT_TRUE(writeBytes(file, "{\"persons\":7}"));
    PersistenceStore store(settings, file);
    LogCapture log("Persistence");
    EXPECT_EQ(store.loadOnQueue(), LibraryScanData{});
    const auto refusal = store.saveRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->filePath, file);
    EXPECT_EQ(refusal->cause, PersistenceStore::SaveRefusal::Cause::undecodableAndNotMovable);
    EXPECT_EQ(refusal->systemReason, "every name to move it to is taken");
    store.save(sampleScanData());
    EXPECT_FALSE(store.saveInBackground(sampleScanData()));
    // An empty synchronous task returns after the work queued before it, so a save wrongly put on
    // the queue would have reached the file by now.
    store.ioQueue().sync([] {});
    EXPECT_EQ(readAll(file), "{\"persons\":7}");
    EXPECT_FALSE(log.messages(QtCriticalMsg).filter("Not saving scan-data.json").isEmpty());
}

TEST_F(PersistenceStoreTest, fileThatCannotBeReadIsLeftInPlaceAndNeverReplaced)
{
    // A folder where the file belongs cannot be read as a file, even by the superuser.
    ASSERT_TRUE(QDir().mkpath(file));
    // The file inside lets the test see that the folder kept its contents after the refused save.
    ASSERT_TRUE(writeBytes(file + "/inside", "keep"));
    PersistenceStore store(settings, file);
    LogCapture log("Persistence");
    EXPECT_EQ(store.loadOnQueue(), LibraryScanData{});
    EXPECT_TRUE(log.contains(QtCriticalMsg, "Could not read scan-data.json:"));
    // Unlike text that was read but not decoded, something that cannot be read is not moved; the
    // store only refuses to save over it.
    EXPECT_TRUE(unreadableFiles().isEmpty());
    const auto refusal = store.saveRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->filePath, file);
    EXPECT_EQ(refusal->cause, PersistenceStore::SaveRefusal::Cause::unreadable);
    EXPECT_FALSE(refusal->systemReason.isEmpty());
    store.save(sampleScanData());
    EXPECT_EQ(readAll(file + "/inside"), "keep");
    EXPECT_TRUE(QFileInfo(file).isDir());
}

// Opening a FIFO for reading waits for a writer: the store must not open anything but a
// regular file, at the data's path or the record's beside it.
TEST_F(PersistenceStoreTest, aFifoIsUnreadableAndNeverWaitedFor)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& fifo : {file, FaceDescriptorRecord::pathBeside(file)}) {
        SCOPED_TRACE(fifo.toStdString());
        // Data of the time before it carried its descriptor version: the record is read.
        LibraryScanData unversioned = sampleScanData(1);
        unversioned.faceDescriptorVersion.reset();
        // This store has not loaded, so it holds no refusal. In the second round its save
        // therefore replaces the FIFO that the first round left at the data's path.
        PersistenceStore(settings, file).save(unversioned);
        ASSERT_TRUE(QFile::remove(fifo));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        PersistenceStore store(settings, file);
        // Loading runs on its own thread so that this one can give up after 20 seconds instead of
        // blocking with it.
        std::future<LibraryScanData> loading = std::async(std::launch::async, [&] { return store.loadOnQueue(); });
        if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Let the stuck reader go, so the test reports instead of hanging.
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            loading.wait();
            ::close(writer);
            FAIL() << "loading waited on the FIFO";
        }
        const LibraryScanData loaded = loading.get();
        if (fifo == file) {
            EXPECT_EQ(loaded, LibraryScanData{});
            const auto refusal = store.saveRefusal();
            ASSERT_TRUE(refusal);
            EXPECT_EQ(refusal->cause, PersistenceStore::SaveRefusal::Cause::unreadable);
            store.save(sampleScanData());
            EXPECT_FALSE(QFileInfo(file).isFile()) << "the FIFO is kept, as any unreadable file";
        } else {
            // An unusable record costs only the version: the persons still load, and the version
            // falls back to the one for unrecorded data.
            EXPECT_EQ(loaded.persons, unversioned.persons);
            EXPECT_EQ(loaded.faceDescriptorVersion, kUnrecordedFaceDescriptorVersion);
            QFile::remove(fifo);
        }
    }
}

// A write that fails is remembered and handed to the handler until one goes through; the
// file keeps the last data that landed.
TEST_F(PersistenceStoreTest, failedWritesAreReportedUntilOneGoesThrough)
{
    PersistenceStore store(settings, file);
    std::vector<PersistenceStore::WriteFailure> reported;
    store.setWriteFailureHandler([&](const PersistenceStore::WriteFailure& failure) { reported.push_back(failure); });
    store.save(sampleScanData(1));
    EXPECT_FALSE(store.writeFailure());

    // The folder turns into a file: nothing can be created in it.
    const QString moved = dir.filePath("moved");
    ASSERT_TRUE(QDir().rename(folder, moved));
    ASSERT_TRUE(writeBytes(folder, "not a folder"));
    store.saveQueued(sampleScanData(2));
    // A synchronous save can take the place of a queued one that is still waiting. Without this
    // wait the two saves might be reported as one failure instead of two.
    store.waitForWrites();
    store.save(sampleScanData(3));
    ASSERT_EQ(reported.size(), 2u);
    const auto failure = store.writeFailure();
    ASSERT_TRUE(failure);
    // The failure names the data file, although the obstacle is its parent: a path that runs
    // through a regular file gives the system's "Not a directory".
    EXPECT_EQ(failure->filePath, file);
    EXPECT_TRUE(failure->systemReason.contains("Not a directory")) << failure->systemReason.toStdString();
    EXPECT_EQ(reported.back().systemReason, failure->systemReason);
    EXPECT_EQ(reported.front().run, reported.back().run) << "failures in a row are one run";

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(moved, folder));
    // With the folder back in place, variant 1 is still there, so neither failed save touched the
    // last good file.
    EXPECT_EQ(PersistenceStore(settings, file).loadOnQueue(), sampleScanData(1));
    // With an empty handler nothing more is pushed, so the count stays at two to the end. The
    // store's own writeFailure() goes on working without a handler.
    store.setWriteFailureHandler({});
    store.save(sampleScanData(4));
    EXPECT_FALSE(store.writeFailure());
    EXPECT_EQ(PersistenceStore(settings, file).loadOnQueue(), sampleScanData(4));
    EXPECT_EQ(reported.size(), 2u);

    // Failing again after a write that went through starts another run.
    ASSERT_TRUE(QDir().rename(folder, moved));
    ASSERT_TRUE(writeBytes(folder, "not a folder"));
    store.save(sampleScanData(5));
    ASSERT_TRUE(store.writeFailure());
    // The first failure was copied out earlier, so its run can still be compared after the
    // successful save cleared the store's own record.
    EXPECT_NE(store.writeFailure()->run, failure->run);
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(moved, folder));
}

TEST_F(PersistenceStoreTest, failedEncodingIsLoggedAndKeepsThePreviousFile)
{
    PersistenceStore store(settings, file);
    store.save(sampleScanData(1));
    const QByteArray before = readAll(file);
    LibraryScanData broken = sampleScanData(2);
    // JSON has no form for infinity, so a single such element in the embedding makes the whole
    // encoding fail.
    broken.persons[0].representativeEmbedding[5] = std::numeric_limits<float>::infinity();
    LogCapture log("Persistence");
    store.save(broken);
    EXPECT_TRUE(log.contains(QtCriticalMsg, "Saving scan-data.json failed:"));
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(QDir(folder).entryList({"scan-data.json*"}, QDir::Files), QStringList({"scan-data.json"}))
        << "the partial text is removed";
}

TEST_F(PersistenceStoreTest, backgroundSaveIsDroppedWhileAnotherIsInFlight)
{
    PersistenceStore store(settings, file);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // This task holds the queue until the promise is fulfilled, so later work is certain to be
    // waiting. The shared future is captured by value, so the task keeps its own handle to it.
    store.ioQueue().async([released] { released.wait(); });

    EXPECT_TRUE(store.saveInBackground(sampleScanData(1)));
    // A background save counts as in flight from the moment it is accepted, even while it waits
    // behind the blocker, so this one is refused.
    EXPECT_FALSE(store.saveInBackground(sampleScanData(2)));
    release.set_value();
    store.ioQueue().sync([] {});
    EXPECT_EQ(PersistenceStore(settings, file).load(), [] {
        LibraryScanData expected = sampleScanData(1);
        expected.schemaVersion = 2;
        return expected;
    }());

    EXPECT_TRUE(store.saveInBackground(sampleScanData(3))) << "accepted once the first has finished";
    // The background save of variant 3 may still be pending here. The synchronous save must land
    // after it, leaving variant 4 on disk.
    store.save(sampleScanData(4));
    EXPECT_EQ(PersistenceStore(settings, file).load().persons[0].name, "variant 4") << "the synchronous save lands last";
}

// Queued saves return at once and land in the order asked, whatever else the queue holds:
// newer data is never followed by older, and a removal is never undone by a save before it.
TEST_F(PersistenceStoreTest, queuedSavesLandInTheOrderAsked)
{
    // Each call reads through a new store. A missing file loads as empty data without persons,
    // which becomes the empty name that the table uses for "no file".
    const auto storedName = [&] {
        const LibraryScanData stored = PersistenceStore(settings, file).load();
        return stored.persons.isEmpty() ? QString() : stored.persons[0].name;
    };
    const struct {
        const char* steps; // q: queued save of the next variant, b: background save, r: queued removal
        QString expected;  // the name of the variant on disk at the end; empty: no file
    } cases[] = {
        {"qqq", "variant 3"},
        {"qbq", "variant 3"},
        {"bqb", "variant 2"}, // the second background save is dropped: the first is in flight
        {"qr", ""},
        {"qrq", "variant 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        // The file of the previous case is removed first, or the check that nothing was written
        // before release would fail at once.
        QFile::remove(file);
        PersistenceStore store(settings, file);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        store.ioQueue().async([released] { released.wait(); });
        int variant = 0;
        // The variant number rises even for a save that is dropped. In "bqb" the steps ask for
        // variants 1, 2 and 3; the third is dropped, so variant 2 is the last to land.
        for (const char* step = c.steps; *step; ++step) {
            if (*step == 'q')
                store.saveQueued(sampleScanData(++variant));
            else if (*step == 'b')
                store.saveInBackground(sampleScanData(++variant));
            else
                store.removeFileQueued();
        }
        EXPECT_FALSE(QFile::exists(file)) << "nothing is written before its turn";
        release.set_value();
        store.waitForWrites();
        EXPECT_EQ(storedName(), c.expected);
    }
    // A synchronous save takes the place of a queued one still waiting.
    PersistenceStore store(settings, file);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    store.ioQueue().async([released] { released.wait(); });
    store.saveQueued(sampleScanData(5));
    // The save below waits for the queue, which is still blocked, so this thread could not release
    // it afterwards. Another thread does it, and variant 6 has to win whichever of the two gets
    // there first.
    std::thread releaser([&] { release.set_value(); });
    store.save(sampleScanData(6));
    releaser.join();
    store.waitForWrites();
    EXPECT_EQ(storedName(), "variant 6");
}

TEST_F(PersistenceStoreTest, descriptorVersionTravelsWithTheData)
{
    const QString record = folder + "/scan-data.descriptors.json";
    PersistenceStore store(settings, file);
    EXPECT_EQ(store.loadOnQueue().faceDescriptorVersion, kFaceDescriptorVersion)
        << "data this program makes is of its version";
    LibraryScanData data = sampleScanData(1);
    // An explicit 7 can be followed through both files: it must appear in the data's JSON and in
    // the record beside it.
    data.faceDescriptorVersion = 7;
    store.save(data);
    EXPECT_TRUE(readAll(file).contains(R"("faceDescriptorVersion":7)"));
    // The record beside it is for older builds; it never decides for data that carries one.
    EXPECT_EQ(FaceDescriptorRecord::read(file), 7);
    // The record is in turn missing, in conflict with the data, and cut off in the middle. All
    // three loads must still give version 7, because the data carries its own.
    for (const QByteArray& text : {QByteArray(), QByteArray("{\"faceDescriptorVersion\":5}"), QByteArray("{\"fa")}) {
        QFile::remove(record);
        if (!text.isEmpty()) {
            ASSERT_TRUE(writeBytes(record, text));
        }
        EXPECT_EQ(PersistenceStore(settings, file).loadOnQueue(), data) << text.toStdString();
    }

    // While photos of an older version remain, the record names no version of this program.
    data.photosToAnalyseAgain = {QStringLiteral("file:/a/b.jpg")};
    store.save(data);
    EXPECT_EQ(FaceDescriptorRecord::read(file), kUnrecordedFaceDescriptorVersion);
    EXPECT_EQ(PersistenceStore(settings, file).loadOnQueue(), data);

    // Data that could not be written keeps its record.
    LibraryScanData broken = sampleScanData(3);
    // Encoding fails on the infinity, so the record must still read as the previous save left it.
    // A record updated first would describe data that never reached the disk.
    broken.persons[0].representativeEmbedding[0] = std::numeric_limits<float>::infinity();
    store.save(broken);
    EXPECT_EQ(FaceDescriptorRecord::read(file), kUnrecordedFaceDescriptorVersion);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"scan-data.descriptors.json", "scan-data.json"}));
}

// Files written before the data carried its version are of the version recorded beside
// them; without a record, or with one this program did not write, of the version before
// records existed.
TEST_F(PersistenceStoreTest, descriptorVersionOfOlderFilesIsReadFromBesideThem)
{
    const QString record = folder + "/scan-data.descriptors.json";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The format is already 2, so no backup copy is involved; only the descriptor version is
    // absent, which sends the store to the record.
    ASSERT_TRUE(writeBytes(file, R"({"schemaVersion":2,"scannedAssetIDs":["file:\/a"]})"));
    const struct {
        QByteArray text;
        qint64 version;
    } cases[] = {
        {"{\"faceDescriptorVersion\":2}", 2},
        {"", kUnrecordedFaceDescriptorVersion},
        {"{\"faceDescriptorVersion\":\"7\"}", kUnrecordedFaceDescriptorVersion},
        {"{\"faceDescriptorVersion\":7.5}", kUnrecordedFaceDescriptorVersion},
        {"7", kUnrecordedFaceDescriptorVersion},
    };
    for (const auto& c : cases) {
        QFile::remove(record);
        if (!c.text.isEmpty()) {
            ASSERT_TRUE(writeBytes(record, c.text));
        }
        const LibraryScanData loaded = PersistenceStore(settings, file).loadOnQueue();
        EXPECT_EQ(loaded.faceDescriptorVersion, c.version) << c.text.toStdString();
        EXPECT_TRUE(loaded.photosToAnalyseAgain.isEmpty());
    }
}

TEST_F(PersistenceStoreTest, removeFileIgnoresAMissingFile)
{
    PersistenceStore store(settings, file);
    store.save(sampleScanData());
    store.removeFileOnQueue();
    EXPECT_FALSE(QFile::exists(file));
    // The second removal finds no file and must pass quietly, and loading afterwards gives empty
    // data.
    store.removeFileOnQueue();
    EXPECT_EQ(store.loadOnQueue(), LibraryScanData{});
}

TEST_F(PersistenceStoreTest, lastScanDateIsOnlyADate)
{
    PersistenceStore store(settings, file);
    EXPECT_FALSE(store.lastScanDate());
    // Text under the key is not read as a date, even when it looks like one. The store sees each
    // change to the settings, so it does not keep the value from its construction.
    settings.setString(SettingsKeys::lastScanDate, "2025-03-05");
    EXPECT_FALSE(store.lastScanDate());
    // The fraction .25 has an exact binary form, so comparing for equality after the round trip is
    // sound.
    settings.setDate(SettingsKeys::lastScanDate, Date{763'000'000.25});
    EXPECT_EQ(store.lastScanDate(), Date{763'000'000.25});
}

} // namespace
