/*
 * Checks where a person's photos are copied to and when the user is asked for a folder. exportOf()
 * runs the part that picks the folder and starts the export; the copying may go on after it
 * returns, so waitForExportEnd() must come before any look at the exported files. The engine's
 * exportingPersonID() tells both the tests and the code under test that an export is running.
 */
#include "people/PeopleFixture.h"

#include "people/PersonPhotoExport.h"
#include "platform/bookmarks/FolderBookmark.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"

#include <QCoroTask>
#include <QDirIterator>

class PersonPhotoExportTest : public PeopleFixture {
protected:
    void exportOf(const PersonRecord& person)
    {
        QCoro::waitFor(exportPersonPhotos(engine.get(), *settings, *chooser, person));
    }
    // Gives up after five seconds. It returns true at once when no export is running, so it does
    // not prove that one was started; the file counts do that.
    bool waitForExportEnd()
    {
        return QTest::qWaitFor([&] { return !engine->exportingPersonID(); }, 5000);
    }
    // Every file below `folder`, as paths relative to it.
    static QStringList filesBelow(const QString& folder)
    {
        QStringList found;
        // Hidden files are included, so that a copy under a name starting with a dot is found too.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(folder).relativeFilePath(it.next());
        return found;
    }
};

TEST_F(PersonPhotoExportTest, DefaultFolderIsUsedWithoutAsking)
{
    LibraryScanData data;
    const PersonRecord anna = addPersonWithPhotos(data, "Anna", 2);
    startWith(data);
    const QString destination = makeFolder(QStringLiteral("exports"));
    // The folder is stored as bookmark data, not as a path. With it set, the chooser has to stay
    // unused.
    settings->setData(QString::fromLatin1(SettingsKeys::defaultExportLocationBookmark),
                      *FolderBookmark::create(destination));
    exportOf(anna);
    EXPECT_TRUE(chooser->requests.isEmpty());
    ASSERT_TRUE(waitForExportEnd());
    EXPECT_EQ(filesBelow(destination).size(), 2);
}

TEST_F(PersonPhotoExportTest, NamesThatCouldEscapeStayInsideTheChosenFolder)
{
    // One name is the parent folder itself, one climbs two levels, one holds a separator, and one
    // has 300 characters, more than common file systems accept for a single name.
    for (const QString& name : {QStringLiteral(".."), QStringLiteral("../../x"), QStringLiteral("a/b"),
                                QString(300, QLatin1Char('n'))}) {
        QDir(dir.filePath("p")).removeRecursively();
        LibraryScanData data;
        const PersonRecord person = addPersonWithPhotos(data, name, 1);
        startWith(data);
        const QString destination = makeFolder(QStringLiteral("chosen/inner"));
        // Empties the folder, as a copy left by the previous name would spoil the count of one.
        QDir(destination).removeRecursively();
        QDir().mkpath(destination);
        chooser->answers = {destination};
        exportOf(person);
        ASSERT_TRUE(waitForExportEnd()) << name.left(20).toStdString();
        // The copy lies in one new folder inside the chosen one, and nowhere else. A name too
        // long for a folder name is shortened to fit.
        const QStringList files = filesBelow(dir.filePath(QStringLiteral("chosen")));
        EXPECT_EQ(files.size(), 1) << name.left(20).toStdString();
        for (const QString& file : files) {
            EXPECT_TRUE(file.startsWith(QStringLiteral("inner/"))) << file.toStdString();
            // Two separators mean "inner/folder/file". If "a/b" were used as it stands, it would
            // make nested folders and give three.
            EXPECT_EQ(file.count(QLatin1Char('/')), 2) << file.toStdString();
        }
    }
}

TEST_F(PersonPhotoExportTest, NothingHappensWhileAnotherExportRunsOrWhenCancelled)
{
    LibraryScanData data;
    const PersonRecord anna = addPersonWithPhotos(data, "Anna", 1);
    const PersonRecord bo = addPersonWithPhotos(data, "Bo", 1);
    startWith(data);
    // The chooser was given no answer here, which counts as cancelling: one request, and no
    // export.
    exportOf(anna); // cancelled chooser
    EXPECT_EQ(chooser->requests.size(), 1);
    EXPECT_FALSE(engine->exportingPersonID());

    const QString destination = makeFolder(QStringLiteral("out"));
    // Started directly on the engine, so the chooser's count stays at 1. Bo's attempt must then
    // end without asking for a folder and without replacing Anna's export.
    engine->exportPhotos(anna, destination, {});
    exportOf(bo);
    EXPECT_EQ(chooser->requests.size(), 1);
    EXPECT_EQ(engine->exportingPersonID(), anna.id);
    ASSERT_TRUE(waitForExportEnd());
}
