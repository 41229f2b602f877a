/*
 * Checks how the default export folder is found again from two settings entries, and which folder
 * is suggested when none is stored. The fixture gives each test its own settings file in a
 * temporary directory, and the store works on the same Settings object the tests write to, so a
 * value set there counts in the next resolvedURL call. The suggestion is tested without the
 * fixture, since it depends on the home directory rather than on settings.
 */
#include "services/exports/ExportLocationStore.h"

#include "platform/bookmarks/FolderBookmark.h"
#include "platform/settings/Settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString bookmarkKey = QStringLiteral("defaultExportLocationBookmark");
const QString pathKey = QStringLiteral("defaultExportLocationPath");

class ExportLocationStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir's path and in turn handed to store, so these three members must keep their
    // order.
    Settings settings{dir.filePath("settings.ini")};
    ExportLocationStore store{settings, bookmarkKey, pathKey};
};

TEST_F(ExportLocationStoreTest, nothingStoredMeansNoDefault)
{
    EXPECT_FALSE(store.resolvedURL());
    settings.setString(bookmarkKey, dir.path()); // text, not a bookmark
    EXPECT_FALSE(store.resolvedURL());
}

TEST_F(ExportLocationStoreTest, storedFolderResolvesWhileItExists)
{
    const QString folder = dir.filePath("Exports");
    QDir().mkpath(folder);
    settings.setData(bookmarkKey, *FolderBookmark::create(folder));
    settings.setString(pathKey, folder);
    EXPECT_EQ(store.resolvedURL(), folder);

    QDir(folder).removeRecursively();
    EXPECT_FALSE(store.resolvedURL());
    // The bookmark is compared with the folder's plain UTF-8 path, which ties this check to the
    // format FolderBookmark::create writes.
    EXPECT_EQ(settings.dataValue(bookmarkKey), folder.toUtf8()) << "kept for the next try";
    EXPECT_EQ(settings.stringValue(pathKey), folder);
    QDir().mkpath(folder);
    EXPECT_EQ(store.resolvedURL(), folder) << "a folder that comes back (a remounted volume) resolves again";
}

TEST(ExportLocation, suggestedFolderIsInPicturesElseHome)
{
    const QString pictures = QDir::home().filePath("Pictures");
    ASSERT_TRUE(QDir().mkpath(pictures));
    EXPECT_EQ(ExportLocationStore::defaultExportFolder(), pictures + "/Trelvane Exports");
    ASSERT_TRUE(QDir(pictures).removeRecursively());
    EXPECT_EQ(ExportLocationStore::defaultExportFolder(), QDir::home().filePath("Trelvane Exports"));
    EXPECT_FALSE(QFileInfo::exists(QDir::home().filePath("Trelvane Exports"))) << "only suggested, not made";
    QDir().mkpath(pictures);
}

} // namespace
