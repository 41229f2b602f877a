/*
 * Exports the photos of one person into a dated folder and checks the files, the result message,
 * the progress and the order in which they are published. startWithAnna() builds the scan data,
 * starts the engine and connects two recorders: `events` collects messages and completions by
 * name, `progress` each published step. Exports finish asynchronously, so a test calls
 * exportPhotos() and waits for its completion to appear in `events` before it looks at the result.
 */
#include "PhotoOpsFixture.h"
#include "services/SlowPhotoLibrary.h"

#include <QCoroFuture>
#include <QDir>
#include <QLocale>
#include <QPromise>
#include <QSignalSpy>

namespace {
using Engine = FullLibraryScanViewModel;
using Progress = Engine::ExportProgress;
// The name of the person and the date of the fake clock, written the way the English locale set in
// SetUp() writes it.
const QString folderName = QStringLiteral("Anna - Mar 5, 2025");

} // namespace

// Anna has faces on three files of the source "p", one of them twice, and on one library
// item; exports go to "out" on 5 March 2025 in an English locale.
class PersonExportTest : public PhotoOpsFixture {
protected:
    void SetUp() override
    {
        PhotoOpsFixture::SetUp();
        // The default locale belongs to the whole process, so TearDown() puts the system's back
        // for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Noon UTC is still 5 March in zones less than twelve hours away, so the folder's date
        // does not depend on where the test runs.
        clock = std::make_shared<FakeClock>(
            Date::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC)));
        out = makeFolder(QStringLiteral("out"));
    }

    void TearDown() override
    {
        PhotoOpsFixture::TearDown();
        QLocale::setDefault(QLocale::system());
    }

    // With `sourceEnabled` false the three files stay in the scan data, but their source is
    // switched off.
    Engine& startWithAnna(bool sourceEnabled = true)
    {
        storeSources({folderSource(makeFolder(QStringLiteral("p")), sourceEnabled)});
        LibraryScanData data;
        for (const char* name : {"p/1.jpg", "p/2.jpg", "p/3.jpg"}) {
            const QString path = makeFileWith(QString::fromLatin1(name), name);
            addPhoto(data, fileId(path), QStringLiteral("p"));
            files << path;
        }
        library->add(QStringLiteral("L/IMG_9.heic"));
        addPhoto(data, QStringLiteral("photos:L/IMG_9.heic"), QStringLiteral("Apple Photos Library"));
        anna = addPerson(data, QStringLiteral("Anna"), fileId(files.at(0)));
        for (const QString& path : std::as_const(files))
            addFace(data, anna, fileId(path));
        // A second face on 2.jpg makes five faces on four photos. The exports below expect a total
        // of 4, so a photo must be counted and copied once however many faces it has.
        addFace(data, anna, fileId(files.at(1)));
        addFace(data, anna, QStringLiteral("photos:L/IMG_9.heic"));
        storeScanData(data);
        Engine& e = startWithServices();
        // The engine is also the context of both connections, so they end with it and the lambdas
        // never run on an engine that has gone.
        QObject::connect(&e, &Engine::exportResultMessageChanged, &e, [this] {
            events << QStringLiteral("message");
            exportingAtMessage = engine->exportingPersonID();
        });
        QObject::connect(&e, &Engine::exportProgressChanged, &e,
                         [this] { progress.push_back(engine->exportProgress()); });
        return e;
    }

    std::function<void()> recordCompletion(const QString& name)
    {
        return [this, name] { events << name; };
    }

    QString out;
    QStringList files;
    PersonRecord anna;
    QStringList events;
    std::vector<Progress> progress;
    // Two levels, as two things can be missing: the outer one is empty while no message has come,
    // the inner one when no export was running at the moment of the message.
    std::optional<std::optional<QUuid>> exportingAtMessage;
};

TEST_F(PersonExportTest, CopiesEveryPhotoAndPublishesInOrder)
{
    Engine& e = startWithAnna();
    e.exportPhotos(anna, out, recordCompletion(QStringLiteral("done")));
    // Both are set by the time exportPhotos() returns, before anything is awaited.
    EXPECT_EQ(e.exportingPersonID(), anna.id);
    EXPECT_EQ(e.exportProgress(), (Progress{0, 4}));
    // The message keeps the name the export started with.
    e.renamePerson(anna.id, QStringLiteral("Zoe"));

    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("done")); }));
    EXPECT_EQ(e.exportResultMessage(), "Exported 4 photo(s) of Anna to \"" + folderName + "\".");
    EXPECT_EQ(events, (QStringList{QStringLiteral("message"), QStringLiteral("done")}));
    ASSERT_TRUE(exportingAtMessage);
    // The message came, and the export was already marked as over when it did.
    EXPECT_FALSE(*exportingAtMessage);

    // Completion is not taken to mean that the last progress step is out, so that step is waited
    // for on its own.
    ASSERT_TRUE(waitUntil([&] { return e.exportProgress() == Progress{4, 4}; }));
    EXPECT_EQ(progress, (std::vector<Progress>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    const QDir exported(out + u'/' + folderName);
    EXPECT_EQ(exported.entryList(QDir::Files, QDir::Name), (QStringList{"1.jpg", "2.jpg", "3.jpg", "IMG_9.heic"}));
}

TEST_F(PersonExportTest, CountsFailedCopiesAndSaysWhy)
{
    Engine& e = startWithAnna();
    // The file goes after the engine has started, so the scan data still names it: of four photos
    // three are copied and one fails.
    ASSERT_TRUE(QFile::remove(files.at(1)));
    e.exportPhotos(anna, out, recordCompletion(QStringLiteral("done")));
    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("done")); }));
    EXPECT_EQ(e.exportResultMessage(), "Exported 3 photo(s) of Anna to \"" + folderName
                                           + "\" \u2014 1 couldn't be copied: an original is no longer there.");
}

// Without its folder nothing is copied, and the message names what went wrong instead of
// counting every photo as failed into a folder that does not exist.
TEST_F(PersonExportTest, AFolderThatCannotBeMadeIsReportedItself)
{
    Engine& e = startWithAnna();
    // A regular file stands where the destination folder should be, so no folder can be made below
    // it.
    const QString notAFolder = makeFileWith(QStringLiteral("out-file"), "x");
    e.exportPhotos(anna, notAFolder, recordCompletion(QStringLiteral("done")));
    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("done")); }));
    EXPECT_EQ(e.exportResultMessage(), "Nothing was exported. The export folder \"" + folderName
                                           + "\" couldn't be made: \"out-file\" is not a folder.");
    EXPECT_FALSE(e.exportingPersonID());
    EXPECT_TRUE(library->writes.empty());
}

// Nothing copied, nothing left behind: the empty folder goes, and the message names no folder.
TEST_F(PersonExportTest, AnExportThatCopiedNothingLeavesNoFolder)
{
    Engine& e = startWithAnna();
    for (const QString& path : std::as_const(files))
        ASSERT_TRUE(QFile::remove(path));
    // The library item goes too, which makes three files and one item, the 4 of the message.
    library->items.clear();
    e.exportPhotos(anna, out, recordCompletion(QStringLiteral("done")));
    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("done")); }));
    EXPECT_EQ(e.exportResultMessage(),
              "Nothing was exported. 4 photo(s) of Anna couldn't be copied: an original is no longer there.");
    EXPECT_TRUE(QDir(out).isEmpty());
}

// The People screen exports under the stored name: what no one sees in it stays out of the
// folder's name.
TEST_F(PersonExportTest, ControlCharactersInTheNameStayOutOfTheFolder)
{
    Engine& e = startWithAnna();
    PersonRecord named = anna;
    // Without the tab, the line feed and the escape character this is "Anna", so the folder must
    // come out under the usual name. The id is unchanged, and so are the four photos.
    named.name = QStringLiteral("\tAn\nna\u001b");
    e.exportPhotos(named, out, recordCompletion(QStringLiteral("done")));
    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("done")); }));
    EXPECT_EQ(QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{folderName});
    EXPECT_EQ(QDir(out + u'/' + folderName).entryList(QDir::Files).size(), 4);
}

TEST_F(PersonExportTest, SecondRequestWhileOneRunsIsIgnored)
{
    Engine& e = startWithAnna();
    PersonRecord other = anna;
    // The same person under another name: had the second request run, it would have left a second
    // folder and the test would see it.
    other.name = QStringLiteral("Other");
    e.exportPhotos(anna, out, recordCompletion(QStringLiteral("first")));
    e.exportPhotos(other, out, recordCompletion(QStringLiteral("second")));
    EXPECT_EQ(e.exportProgress(), (Progress{0, 4}));

    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("first")); }));
    ASSERT_TRUE(waitUntil([&] { return e.exportProgress() == Progress{4, 4}; }));
    // A request that is ignored does not call its completion either, so a caller can't count on
    // hearing back.
    EXPECT_FALSE(events.contains(QStringLiteral("second")));
    EXPECT_EQ(QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{folderName});
}

TEST_F(PersonExportTest, PersonWithOnlyHiddenPhotosIsNotExported)
{
    // Hides the library item, as the disabled source below hides the three files; Anna is left
    // with no photo to export.
    settings->setBool(QStringLiteral("Trelvane.photosLibraryEnabled"), false);
    Engine& e = startWithAnna(false);
    e.exportPhotos(anna, out, recordCompletion(QStringLiteral("done")));
    EXPECT_FALSE(e.exportingPersonID());
    EXPECT_EQ(e.exportProgress(), (Progress{0, 0}));
    // Gives anything queued a chance to run, so that the empty `events` means more than that
    // nothing has arrived yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(e.exportResultMessage());
    EXPECT_TRUE(QDir(out).isEmpty());
}

TEST_F(PersonExportTest, EngineClosedDuringAnExportStillCompletes)
{
    // This library holds its work back until the test finishes `pending`. It has to be in place
    // before startWithAnna(), which adds the item to `library` and starts the engine.
    auto slow = std::make_shared<SlowPhotoLibrary>();
    library = slow;
    PhotoLibrary::installShared(library);
    Engine& e = startWithAnna();
    e.exportPhotos(anna, out, recordCompletion(QStringLiteral("done")));
    ASSERT_TRUE(waitUntil([&] { return slow->pending != nullptr; }));

    // `e` refers to a destroyed engine from here on. The completion captures the fixture instead,
    // so it can still be recorded.
    engine.reset();
    slow->pending->finish();
    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("done")); }));
    EXPECT_FALSE(events.contains(QStringLiteral("message")));
}
