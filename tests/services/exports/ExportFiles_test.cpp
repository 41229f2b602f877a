/*
 * Checks the export to disk: making a folder for a person, choosing a free file name, copying
 * without replacing anything, and exporting one item by its id. The tests work in temporary
 * folders on the real file system; where a disk must be full or read-only, a file system with
 * chosen faults is passed in. Two rules run through them all: nothing that already exists is
 * overwritten, and a failure leaves nothing behind. Failures also carry a reason, which is checked
 * down to the wording shown to the user.
 */
#include "services/exports/ExportFiles.h"

#include "platform/FaultyFileSystem.h"
#include "platform/photos/DirectoryPhotoLibrary.h"
#include "services/photos/PhotoLibraryService.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using namespace ExportFiles;

// A file that can't be opened reads as empty, so comparing it with real bytes fails without a
// separate check.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. The assertion ends only this helper, not the test that calls
// it, and needs a helper that returns void.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A fixed date and locale keep the expected folder names independent of the day and of the
// machine's settings.
const QDateTime march5(QDate(2025, 3, 5), QTime(12, 0));
const QLocale english(QLocale::English, QLocale::UnitedStates);

TEST(ExportFolder, namedAfterThePersonAndDateNumberedWhenTaken)
{
    QTemporaryDir parent;
    const auto made = [&](const QString& name) {
        const ExportFolder folder = makeExportFolder(name, parent.path(), march5, english);
        EXPECT_TRUE(folder.problem.isEmpty()) << folder.problem.toStdString();
        return folder.path;
    };
    // Spaces and line breaks around the name are dropped, so this and the plain "Anna" after it
    // ask for the same folder.
    EXPECT_EQ(made("  Anna \n"), parent.filePath("Anna - Mar 5, 2025"));
    EXPECT_EQ(made("Anna"), parent.filePath("Anna - Mar 5, 2025 (2)"));
    touch(parent.filePath("Anna - Mar 5, 2025 (3)")); // a plain file takes the name too
    // (2) is taken by the folder just made and (3) by the plain file, so the count moves on to
    // (4).
    EXPECT_EQ(made("Anna"), parent.filePath("Anna - Mar 5, 2025 (4)"));
    EXPECT_TRUE(QFileInfo(parent.filePath("Anna - Mar 5, 2025 (4)")).isDir());
}

TEST(ExportFolder, namesCannotLeaveTheChosenFolderNorHideIt)
{
    QTemporaryDir parent;
    // The cases share one parent, so their order matters: the first four names leave nothing
    // usable, fall back to "Export" and are numbered in turn. Slashes and the null character
    // become dashes, and leading dots and spaces go: "../../etc" turns into "..-..-etc" and then
    // "-..-etc".
    const struct {
        QString name;
        QString folder;
    } cases[] = {
        {"", "Export - Mar 5, 2025"},
        {" \n\t ", "Export - Mar 5, 2025 (2)"},
        {" .. ", "Export - Mar 5, 2025 (3)"},
        {".", "Export - Mar 5, 2025 (4)"},
        {"../../etc", "-..-etc - Mar 5, 2025"},
        {".Ann", "Ann - Mar 5, 2025"},
        {" . .Ben", "Ben - Mar 5, 2025"},
        {QStringLiteral("a/b") + QChar(0) + "c", "a-b-c - Mar 5, 2025"},
    };
    for (const auto& c : cases) {
        const ExportFolder made = makeExportFolder(c.name, parent.path(), march5, english);
        EXPECT_EQ(made.path, parent.filePath(c.folder)) << c.name.toStdString();
        EXPECT_TRUE(made.problem.isEmpty()) << made.problem.toStdString();
        // The folder must lie directly in the chosen one; a separator or ".." that slipped through
        // would change its parent.
        EXPECT_EQ(QFileInfo(made.path).dir().absolutePath(), QDir(parent.path()).absolutePath());
        EXPECT_TRUE(QFileInfo(made.path).isDir());
    }
}

// A person's name may hold characters no one sees (pasted, or stored by an older version):
// control and format characters never reach the folder's name, whichever screen exports,
// but a joiner or a flag's tags, which change what is seen, stay.
TEST(ExportFolder, invisibleCharactersNeverReachTheFolderName)
{
    QTemporaryDir parent;
    // Unseen characters are removed, not replaced, so "An\nna" closes up to "Anna". Leading dots
    // must be stripped after that: in "\n.Eve" the dot only becomes the first character once the
    // newline is gone. Of an escape sequence only the escape character itself goes, and "[1m"
    // stays as ordinary text.
    const struct {
        QString name;
        QString folder;
    } cases[] = {
        {"An\nna", "Anna - Mar 5, 2025"},
        {"\tBen\r\n", "Ben - Mar 5, 2025"},
        {QStringLiteral("\u001b[1mCleo"), "[1mCleo - Mar 5, 2025"},
        {QStringLiteral("Dan\u007f\u0085i"), "Dani - Mar 5, 2025"},
        {QStringLiteral("\u0007\u0008"), "Export - Mar 5, 2025"},
        {"\n.Eve", "Eve - Mar 5, 2025"},
        {"Fay \u000b Lu", "Fay  Lu - Mar 5, 2025"},
        {QStringLiteral("Gus\u200E"), "Gus - Mar 5, 2025"},
        {QStringLiteral("\u200FHal\u200B"), "Hal - Mar 5, 2025"},
        {QStringLiteral("I\u00ADvy\u2066"), "Ivy - Mar 5, 2025"},
        {QStringLiteral("\uFEFF\u202E.Jo"), "Jo - Mar 5, 2025"},
        {QStringLiteral("Kim\U000E0001\U0001D173"), "Kim - Mar 5, 2025"},
        {QStringLiteral("Lu\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"),
         QStringLiteral("Lu\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F - Mar 5, 2025")},
        {QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
         QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645 - Mar 5, 2025")},
        {QStringLiteral("\u200E\u200F"), "Export - Mar 5, 2025 (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Both ways of calling must clean the name. The second uses its own date and locale, so
        // its exact name isn't known here and only its characters are checked.
        for (const ExportFolder& made : {makeExportFolder(c.name, parent.path(), march5, english),
                                         makeExportFolder(c.name, parent.path())}) {
            ASSERT_TRUE(made.problem.isEmpty()) << made.problem.toStdString();
            const QString name = QFileInfo(made.path).fileName();
            // Taken as whole code points, because a flag's tags lie above U+FFFF and would appear
            // as two surrogates each in the QString.
            const QList<uint> codePoints = name.toUcs4();
            // Only the joiners and a flag's tags, which change what is drawn, stay.
            EXPECT_TRUE(std::none_of(codePoints.cbegin(), codePoints.cend(), [](uint c) {
                // Control characters are refused without exception. Format characters are refused
                // except U+200C, U+200D and the tags from U+E0020 to U+E007F.
                return QChar::category(char32_t(c)) == QChar::Other_Control
                    || (QChar::category(char32_t(c)) == QChar::Other_Format && c != 0x200C && c != 0x200D
                        && (c < 0xE0020 || c > 0xE007F));
            })) << name.toStdString();
            EXPECT_TRUE(QFileInfo(made.path).isDir());
        }
        // Checks the exact name made with the fixed date, including the number on the second
        // "Export".
        EXPECT_TRUE(QFileInfo(parent.filePath(c.folder)).isDir());
    }
}

// A name of any length makes a folder: the name gives way, whole characters at a time, and
// the date and the number stay.
TEST(ExportFolder, longNamesAreShortenedToFitTheFileSystem)
{
    QTemporaryDir parent;
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one character, 18 bytes
    const struct {
        const char* name;
        QString person;
    } cases[] = {
        {"ASCII", QString(300, u'a')},
        {"accents", QString(200, QChar(0x00e9))},
        {"joined emoji", family.repeated(20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each name is used twice. The second folder also needs room for " (2)", so the shortening
        // must reckon with the number and not just the date.
        for (const QString& expectedEnd : {QStringLiteral(" - Mar 5, 2025"), QStringLiteral(" - Mar 5, 2025 (2)")}) {
            const ExportFolder made = makeExportFolder(c.person, parent.path(), march5, english);
            ASSERT_TRUE(made.problem.isEmpty()) << made.problem.toStdString();
            ASSERT_TRUE(QFileInfo(made.path).isDir());
            const QString name = QFileInfo(made.path).fileName();
            EXPECT_TRUE(name.endsWith(expectedEnd)) << name.toStdString();
            // The limit of 255 counts encoded bytes, not characters: 200 accented letters at two
            // bytes each come to 400.
            EXPECT_LE(QFile::encodeName(name).size(), 255);
            // What is left of the person's name once the date and the number are taken off.
            const QString kept = name.chopped(expectedEnd.size());
            EXPECT_TRUE(c.person.startsWith(kept));
            // Guards against cutting far too much. " - Mar 5, 2025" takes 14 bytes and leaves at
            // most 241 for the name; 13 whole families of 18 bytes make 234.
            EXPECT_GT(QFile::encodeName(kept).size(), 200);
            if (c.person.startsWith(family)) {
                // A family is 8 UTF-16 units long, so any remainder means that one was cut in the
                // middle, for example at a joiner.
                EXPECT_EQ(kept.size() % family.size(), 0) << "a character was cut";
            }
        }
    }
}

// A folder that cannot be made is reported as such: nothing is made, and the words name the
// reason and the folder the user chose.
TEST(ExportFolder, aFolderThatCannotBeMadeSaysWhy)
{
    QTemporaryDir root;
    // This destination needs no injected fault: a plain file can't hold a folder, so the real file
    // system refuses.
    touch(root.filePath("not-a-folder"));
    QDir().mkpath(root.filePath("Exports"));
    // A name is shown on one line, whatever the file system allows in it.
    QDir().mkpath(root.filePath("My\tPhotos\n"));
    using Call = FaultyFileSystem::Call;
    // Faults are matched on the file system's own bytes, so the path is encoded in the same way as
    // for a real call.
    const QByteArray exports = QFile::encodeName(root.filePath("Exports"));
    const QByteArray oddlyNamed = QFile::encodeName(root.filePath("My\tPhotos\n"));
    // Two error codes lead to the same words: EACCES for a folder without write permission and
    // EROFS for a drive mounted read-only. In the last case the tab and the newline are each shown
    // as a space, which is why one stands before the closing quote.
    const struct {
        const char* name;
        QString parent;
        std::vector<FaultyFileSystem::Fault> faults;
        QString words;
    } cases[] = {
        {"read-only destination", root.filePath("Exports"), {{Call::makeDirectory, exports + '/', EACCES}},
         "\"Exports\" is read-only."},
        {"read-only drive", root.filePath("Exports"), {{Call::makeDirectory, exports + '/', EROFS}},
         "\"Exports\" is read-only."},
        {"full disk", root.filePath("Exports"), {{Call::makeDirectory, exports + '/', ENOSPC}}, "the disk is full."},
        {"destination is a file", root.filePath("not-a-folder"), {}, "\"not-a-folder\" is not a folder."},
        {"a tab and a newline in the destination's name", root.filePath("My\tPhotos\n"),
         {{Call::makeDirectory, oddlyNamed + '/', EACCES}}, "\"My Photos \" is read-only."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new one for each case, so no fault carries over to the next.
        FaultyFileSystem fileSystem;
        fileSystem.faults = c.faults;
        const ExportFolder made = makeExportFolder("Anna", c.parent, march5, english, &fileSystem);
        EXPECT_EQ(made.problem, QStringLiteral("The export folder \"Anna - Mar 5, 2025\" couldn't be made: ") + c.words);
        // The path may be filled in even though there is a problem, so a caller has to look at the
        // problem first.
        EXPECT_FALSE(QFileInfo::exists(made.path));
    }
    // Looks at the whole destination and not just at made.path, so a folder left under another
    // name would show up too.
    EXPECT_TRUE(QDir(root.filePath("Exports")).isEmpty());
    EXPECT_TRUE(QDir(root.filePath("My\tPhotos\n")).isEmpty());
}

// A failed export takes away the folder it made, but never one with anything in it.
TEST(ExportFolder, onlyAnEmptyFolderIsRemoved)
{
    QTemporaryDir parent;
    const ExportFolder empty = makeExportFolder("Anna", parent.path(), march5, english);
    // The first folder has taken the name, so this one is numbered and the two are separate.
    const ExportFolder holding = makeExportFolder("Anna", parent.path(), march5, english);
    touch(holding.path + "/1.jpg");
    EXPECT_TRUE(removeIfEmpty(empty.path));
    EXPECT_FALSE(QFileInfo::exists(empty.path));
    EXPECT_FALSE(removeIfEmpty(holding.path));
    EXPECT_EQ(contents(holding.path + "/1.jpg"), "x");
    // False means that nothing was removed by this call, whether the folder was in use or no
    // longer there.
    EXPECT_FALSE(removeIfEmpty(empty.path)); // already gone
}

TEST(UniqueDestination, numbersBeforeTheExtension)
{
    QTemporaryDir folder;
    for (const char* taken : {"IMG_1.JPG", "IMG_1 (2).JPG", "README", ".hidden", "archive.tar.gz", "trailing."})
        touch(folder.filePath(taken));
    // A link to nothing. A plain existence check follows the link and reports false, yet the name
    // is taken and a copy under it would fail.
    QFile::link(folder.filePath("nowhere"), folder.filePath("dangling.png"));
    // The number goes before the last dot, so "archive.tar.gz" keeps only ".gz" behind it. A dot
    // at the very start does not begin an extension, and ".hidden" is numbered at its end.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"IMG_1.JPG", "IMG_1 (3).JPG"},
        {"README", "README (2)"},
        {".hidden", ".hidden (2)"},
        {"archive.tar.gz", "archive.tar (2).gz"},
        {"trailing.", "trailing (2)."},
        {"dangling.png", "dangling (2).png"},
        {"free.heic", "free.heic"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uniqueDestinationURL(c.name, folder.path()), folder.filePath(c.expected)) << c.name;
    // The six files and the link. The Hidden and System filters are needed for ".hidden" and the
    // dangling link to be counted.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 7) << "nothing created";
}

TEST(FileCopy, neverReplacesAndLeavesNoPartialFile)
{
    QTemporaryDir folder;
    // 3 << 20 bytes is 3 MiB.
    touch(folder.filePath("source.jpg"), QByteArray(3 << 20, 'p'));
    touch(folder.filePath("taken.jpg"), "mine");
    EXPECT_EQ(copyFileExclusively(folder.filePath("source.jpg"), folder.filePath("copy.jpg")), CopyOutcome::copied);
    EXPECT_EQ(contents(folder.filePath("copy.jpg")), contents(folder.filePath("source.jpg")));

    // The destination exists, so the copy must be refused, and the check after it shows that its
    // bytes were not touched.
    EXPECT_EQ(copyFileExclusively(folder.filePath("source.jpg"), folder.filePath("taken.jpg")), CopyOutcome::failed);
    EXPECT_EQ(contents(folder.filePath("taken.jpg")), "mine");

    // A folder as the source is refused as well, and no empty file may appear under the new name.
    EXPECT_EQ(copyFileExclusively(folder.path(), folder.filePath("a folder")), CopyOutcome::failed);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("a folder")));
    // A regular file whose reading fails after the destination was created.
    EXPECT_EQ(copyFileExclusively("/proc/self/mem", folder.filePath("unreadable")), CopyOutcome::failed);
    // That source can be opened, but reading from its start fails. By then the destination exists,
    // so the copy itself has to remove it again.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("unreadable")));
}

// Each failed copy says why, and leaves nothing that looks like a copy.
TEST(FileCopy, failuresSayWhy)
{
    QTemporaryDir folder;
    touch(folder.filePath("source.jpg"), QByteArray(3 << 20, 'p'));
    const QByteArray out = QFile::encodeName(folder.filePath("out"));
    using Call = FaultyFileSystem::Call;
    // The faults strike at different moments: creating the destination fails before anything
    // exists, while a full disk fails after the file was made and has to be cleaned up. The
    // missing original needs no fault.
    const struct {
        const char* name;
        QString source;
        std::vector<FaultyFileSystem::Fault> faults;
        CopyOutcome outcome;
    } cases[] = {
        {"disk full while writing", folder.filePath("source.jpg"), {{Call::write, out, ENOSPC}}, CopyOutcome::diskFull},
        {"read-only destination", folder.filePath("source.jpg"), {{Call::createExclusive, out, EACCES}},
         CopyOutcome::destinationReadOnly},
        {"read-only drive", folder.filePath("source.jpg"), {{Call::createExclusive, out, EROFS}},
         CopyOutcome::destinationReadOnly},
        {"original missing", folder.filePath("deleted.jpg"), {}, CopyOutcome::originalMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaultyFileSystem fileSystem;
        fileSystem.faults = c.faults;
        // Every case copies to the same name. A file left over from one would make the next fail
        // for the wrong reason, because the destination must not exist.
        EXPECT_EQ(copyFileExclusively(c.source, folder.filePath("out"), fileSystem), c.outcome);
        EXPECT_FALSE(QFileInfo::exists(folder.filePath("out")));
    }
    // Each reason is named once, in the order in which it first occurred, though the full disk is
    // listed twice. A plain failure has no words of its own.
    EXPECT_EQ(failureReasons({CopyOutcome::diskFull, CopyOutcome::failed, CopyOutcome::originalMissing,
                              CopyOutcome::diskFull, CopyOutcome::destinationReadOnly}),
              "the disk is full; an original is no longer there; the export folder is read-only");
    // With only plain failures there is no reason to give, so the text is empty and a caller must
    // be ready for that.
    EXPECT_EQ(failureReasons({CopyOutcome::failed}), QString());
}

// Gives each test its own library with one picture, a loose file outside that library and an empty
// destination.
class ExportOneTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in the order they are declared, and the
    // paths and the library below are built from this folder.
    QTemporaryDir root;
    QString libraryRoot = root.filePath("library");
    QString destination = root.filePath("out");
    // The library is set up before SetUp runs, so at that moment its folder does not exist yet.
    // Its index lies beside the folder, not among the photos.
    PhotoLibraryService library{
        std::make_shared<DirectoryPhotoLibrary>(libraryRoot, root.filePath("index.json"))};

    void SetUp() override
    {
        QDir().mkpath(libraryRoot + "/2024");
        QDir().mkpath(destination);
        QImage image(8, 8, QImage::Format_RGB32);
        // A new image holds uninitialised pixels; the fill gives the saved picture a known
        // content.
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(libraryRoot + "/2024/red.png"));
        touch(root.filePath("IMG_1.JPG"), "photo bytes");
    }

    bool exportOne(const QString& id)
    {
        // The namespace has to be written out, since this method's name hides the function it
        // calls. Waiting here lets the tests stay ordinary functions, and every outcome other than
        // copied becomes false.
        return QCoro::waitFor(ExportFiles::exportOne(id, destination, library)) == CopyOutcome::copied;
    }
};

TEST_F(ExportOneTest, copiesFilesUnderAFreeName)
{
    // After "file:" the id holds an absolute path. Exporting the same file twice must give two
    // copies, the second one numbered.
    EXPECT_TRUE(exportOne("file:" + root.filePath("IMG_1.JPG")));
    EXPECT_TRUE(exportOne("file:" + root.filePath("IMG_1.JPG")));
    EXPECT_EQ(contents(destination + "/IMG_1.JPG"), "photo bytes");
    EXPECT_EQ(contents(destination + "/IMG_1 (2).JPG"), "photo bytes");
}

TEST_F(ExportOneTest, libraryItemsGoThroughTheLibrary)
{
    // After "photos:" the id holds a path relative to the library's root, and the copy takes only
    // the file name without the "2024" folder.
    EXPECT_TRUE(exportOne("photos:2024/red.png"));
    EXPECT_EQ(contents(destination + "/red.png"), contents(libraryRoot + "/2024/red.png"));
    // Calls the function directly, because the helper's true or false would not show that the
    // original was missing.
    EXPECT_EQ(QCoro::waitFor(ExportFiles::exportOne("photos:2024/gone.png", destination, library)),
              CopyOutcome::originalMissing);
}

TEST_F(ExportOneTest, anythingElseFailsAndCreatesNothing)
{
    // In order: a file that is gone, a folder, a prefix with a capital letter, a path with no
    // prefix, and no id at all. The third and fourth name a file that exists, so it is the form of
    // the id that is refused.
    for (const QString& id : {"file:" + root.filePath("deleted.jpg"), "file:" + root.path(),
                              "File:" + root.filePath("IMG_1.JPG"), root.filePath("IMG_1.JPG"), QString()})
        EXPECT_FALSE(exportOne(id)) << id.toStdString();
    EXPECT_TRUE(QDir(destination).isEmpty());
}

} // namespace
