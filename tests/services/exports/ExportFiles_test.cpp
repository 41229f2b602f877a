#include "services/exports/ExportFiles.h"

#include "platform/photos/DirectoryPhotoLibrary.h"
#include "services/photos/PhotoLibraryService.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

using namespace ExportFiles;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const QDateTime march5(QDate(2025, 3, 5), QTime(12, 0));
const QLocale english(QLocale::English, QLocale::UnitedStates);

TEST(ExportFolder, namedAfterThePersonAndDateNumberedWhenTaken)
{
    QTemporaryDir parent;
    EXPECT_EQ(makeExportFolder("  Anna \n", parent.path(), march5, english), parent.filePath("Anna - Mar 5, 2025"));
    EXPECT_EQ(makeExportFolder("Anna", parent.path(), march5, english), parent.filePath("Anna - Mar 5, 2025 (2)"));
    touch(parent.filePath("Anna - Mar 5, 2025 (3)")); // a plain file takes the name too
    EXPECT_EQ(makeExportFolder("Anna", parent.path(), march5, english), parent.filePath("Anna - Mar 5, 2025 (4)"));
    EXPECT_TRUE(QFileInfo(parent.filePath("Anna - Mar 5, 2025 (4)")).isDir());
}

TEST(ExportFolder, namesCannotLeaveTheChosenFolder)
{
    QTemporaryDir parent;
    const struct {
        QString name;
        QString folder;
    } cases[] = {
        {"", "Export - Mar 5, 2025"},
        {" \n\t ", "Export - Mar 5, 2025 (2)"},
        {" .. ", "Export - Mar 5, 2025 (3)"},
        {".", "Export - Mar 5, 2025 (4)"},
        {"../../etc", "..-..-etc - Mar 5, 2025"},
        {QStringLiteral("a/b") + QChar(0) + "c", "a-b-c - Mar 5, 2025"},
    };
    for (const auto& c : cases) {
        const QString made = makeExportFolder(c.name, parent.path(), march5, english);
        EXPECT_EQ(made, parent.filePath(c.folder)) << c.name.toStdString();
        EXPECT_EQ(QFileInfo(made).dir().absolutePath(), QDir(parent.path()).absolutePath());
        EXPECT_TRUE(QFileInfo(made).isDir());
    }
}

TEST(ExportFolder, folderThatCannotBeMadeIsReturnedAnyway)
{
    QTemporaryDir root;
    touch(root.filePath("not-a-folder"));
    const QString made = makeExportFolder("Anna", root.filePath("not-a-folder"), march5, english);
    EXPECT_EQ(made, root.filePath("not-a-folder/Anna - Mar 5, 2025"));
    EXPECT_FALSE(QFileInfo::exists(made));
}

TEST(UniqueDestination, numbersBeforeTheExtension)
{
    QTemporaryDir folder;
    for (const char* taken : {"IMG_1.JPG", "IMG_1 (2).JPG", "README", ".hidden", "archive.tar.gz", "trailing."})
        touch(folder.filePath(taken));
    QFile::link(folder.filePath("nowhere"), folder.filePath("dangling.png"));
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
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 7) << "nothing created";
}

TEST(FileCopy, neverReplacesAndLeavesNoPartialFile)
{
    QTemporaryDir folder;
    touch(folder.filePath("source.jpg"), QByteArray(3 << 20, 'p'));
    touch(folder.filePath("taken.jpg"), "mine");
    EXPECT_TRUE(copyFileExclusively(folder.filePath("source.jpg"), folder.filePath("copy.jpg")));
    EXPECT_EQ(contents(folder.filePath("copy.jpg")), contents(folder.filePath("source.jpg")));

    EXPECT_FALSE(copyFileExclusively(folder.filePath("source.jpg"), folder.filePath("taken.jpg")));
    EXPECT_EQ(contents(folder.filePath("taken.jpg")), "mine");

    EXPECT_FALSE(copyFileExclusively(folder.path(), folder.filePath("a folder")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("a folder")));
    // A regular file whose reading fails after the destination was created.
    EXPECT_FALSE(copyFileExclusively("/proc/self/mem", folder.filePath("unreadable")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("unreadable")));
}

class ExportOneTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString libraryRoot = root.filePath("library");
    QString destination = root.filePath("out");
    PhotoLibraryService library{
        std::make_shared<DirectoryPhotoLibrary>(libraryRoot, root.filePath("index.json"))};

    void SetUp() override
    {
        QDir().mkpath(libraryRoot + "/2024");
        QDir().mkpath(destination);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(libraryRoot + "/2024/red.png"));
        touch(root.filePath("IMG_1.JPG"), "photo bytes");
    }

    bool exportOne(const QString& id) { return QCoro::waitFor(ExportFiles::exportOne(id, destination, library)); }
};

TEST_F(ExportOneTest, copiesFilesUnderAFreeName)
{
    EXPECT_TRUE(exportOne("file:" + root.filePath("IMG_1.JPG")));
    EXPECT_TRUE(exportOne("file:" + root.filePath("IMG_1.JPG")));
    EXPECT_EQ(contents(destination + "/IMG_1.JPG"), "photo bytes");
    EXPECT_EQ(contents(destination + "/IMG_1 (2).JPG"), "photo bytes");
}

TEST_F(ExportOneTest, libraryItemsGoThroughTheLibrary)
{
    EXPECT_TRUE(exportOne("photos:2024/red.png"));
    EXPECT_EQ(contents(destination + "/red.png"), contents(libraryRoot + "/2024/red.png"));
    EXPECT_FALSE(exportOne("photos:2024/gone.png"));
}

TEST_F(ExportOneTest, anythingElseFailsAndCreatesNothing)
{
    for (const QString& id : {"file:" + root.filePath("deleted.jpg"), "file:" + root.path(),
                              "File:" + root.filePath("IMG_1.JPG"), root.filePath("IMG_1.JPG"), QString()})
        EXPECT_FALSE(exportOne(id)) << id.toStdString();
    EXPECT_TRUE(QDir(destination).isEmpty());
}

} // namespace
