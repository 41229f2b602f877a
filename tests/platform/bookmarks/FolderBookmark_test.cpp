/*
 * Checks that a folder can be stored as bytes and found again later. create() and resolve() want
 * an existing absolute folder, with resolve() also needing permission to read it, while path()
 * decodes the bytes alone and works for a folder that is gone. Tests use temporary directories for
 * real files and permissions.
 */
#include "platform/bookmarks/FolderBookmark.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

TEST(FolderBookmark, aFolderRoundTripsAsItsPath)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/Fotos ü 😀");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto bookmark = FolderBookmark::create(folder);
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(*bookmark, folder.toUtf8());
    const auto resolved = FolderBookmark::resolve(*bookmark);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, folder);
    EXPECT_FALSE(resolved->isStale);
}

TEST(FolderBookmark, onlyExistingAbsoluteFoldersAreBookmarkedOrResolved)
{
    QTemporaryDir root;
    const QString file = root.path() + QStringLiteral("/plain.txt");
    QFile(file).open(QIODevice::WriteOnly);
    const QString gone = root.path() + QStringLiteral("/gone");
    QDir().mkpath(gone);
    // Taken while the folder exists, since create() refuses a missing one; the folder is removed
    // right after.
    const QByteArray goneBookmark = *FolderBookmark::create(gone);
    QDir(gone).removeRecursively();

    for (const QString& path : {file, gone, QStringLiteral("relative/folder"), QString()})
        EXPECT_FALSE(FolderBookmark::create(path)) << path.toStdString();

    // The last entry ends in a byte that is not valid UTF-8, so it names no path.
    for (const QByteArray& bytes : {file.toUtf8(), goneBookmark, QByteArray("relative"), QByteArray(),
                                    root.path().toUtf8() + "/\xff"})
        EXPECT_FALSE(FolderBookmark::resolve(bytes)) << bytes.toStdString();

    // A folder that is gone is still where its photos were.
    EXPECT_EQ(FolderBookmark::path(goneBookmark), gone);
    for (const QByteArray& bytes : {QByteArray("relative"), QByteArray(), root.path().toUtf8() + "/\xff"})
        EXPECT_FALSE(FolderBookmark::path(bytes)) << bytes.toStdString();
}

TEST(FolderBookmark, anUnreadableFolderDoesNotResolve)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/locked");
    QDir().mkpath(folder);
    const QByteArray bookmark = *FolderBookmark::create(folder);
    // Write permission alone allows neither listing nor entering the folder.
    QFile::setPermissions(folder, QFileDevice::WriteOwner);
    EXPECT_FALSE(FolderBookmark::resolve(bookmark));
    // The same bookmark works again once access is back, and the temporary directory can be
    // removed normally.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(FolderBookmark::resolve(bookmark));
}

} // namespace
