/*
 * Moves real temporary files through the fake desktop and checks both ways of making it fail:
 * after a set number of successes, and for chosen paths. Requests are recorded even when refused,
 * while the list of trashed files holds the successes.
 */
#include "platform/FakeDesktopIntegration.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// Other layers test their all-or-nothing deletions against this fake, so its failure modes
// must do what they say.
TEST(FakeDesktopIntegration, FailsHalfWayThroughABatchAsConfigured)
{
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/fake-XXXXXX"));
    QStringList paths;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        paths << file.fileName();
    }
    FakeDesktopIntegration desktop;
    desktop.trashSuccessesBeforeFailure = 1;
    const TrashResult first = desktop.moveToTrash(paths[0]);
    ASSERT_TRUE(first.ok);
    EXPECT_TRUE(QFile::exists(first.pathInTrash));
    EXPECT_FALSE(QFile::exists(paths[0]));
    EXPECT_FALSE(desktop.moveToTrash(paths[1]).ok);
    EXPECT_TRUE(QFile::exists(paths[1]));
    EXPECT_EQ(desktop.trashRequests, QStringList({paths[0], paths[1]}));
    EXPECT_EQ(desktop.trashed, QStringList{paths[0]});

    // With -1 the count no longer causes failures, so the chosen paths alone decide: c.jpg is
    // refused, and b.jpg, refused earlier, now goes through.
    desktop.trashSuccessesBeforeFailure = -1;
    desktop.failingTrashPaths.insert(paths[2]);
    EXPECT_FALSE(desktop.moveToTrash(paths[2]).ok);
    EXPECT_TRUE(desktop.moveToTrash(paths[1]).ok);
}
