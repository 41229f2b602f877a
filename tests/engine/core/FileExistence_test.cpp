/*
 * Compares the batch answers of FileExistence::check with QFileInfo::exists for each path, once in
 * a folder with many requested paths and once with few. Both folders hold the same special
 * entries, so the two ways of checking must agree on links, directories, letter case and missing
 * folders.
 */
#include "engine/FileExistence.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void touch(const QString& path)
{
    // Opening a file for writing does not create its folder, so the folder has to exist first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

// The answers must be those of asking every path on its own, whether a folder is read as a
// whole (many paths in it) or asked path by path (few).
TEST(FileExistenceTest, AgreesWithStatForListedAndUnlistedFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& folder : {QStringLiteral("many"), QStringLiteral("few")}) {
        const QString base = dir.filePath(folder);
        // The count is tied to the threshold so that "many" stays above it if the threshold
        // changes.
        const int count = folder == QLatin1String("many") ? FileExistence::listingThreshold + 2 : 2;
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            touch(base + QStringLiteral("/photo %1.jpg").arg(i));
            paths << base + QStringLiteral("/photo %1.jpg").arg(i);
        }
        touch(base + QStringLiteral("/target.jpg"));
        ASSERT_TRUE(QFile::link(base + QStringLiteral("/target.jpg"), base + QStringLiteral("/link.jpg")));
        ASSERT_TRUE(QFile::link(base + QStringLiteral("/nowhere.jpg"), base + QStringLiteral("/broken.jpg")));
        QDir().mkpath(base + QStringLiteral("/sub.jpg"));
        // The order matters: the link lands at index count and the broken link at count + 1, which
        // the last two checks rely on. "Photo 0.jpg" differs from an existing file only in case,
        // so the right answer depends on the file system.
        paths << base + QStringLiteral("/link.jpg") << base + QStringLiteral("/broken.jpg")
              << base + QStringLiteral("/missing.jpg") << base + QStringLiteral("/Photo 0.jpg")
              << base + QStringLiteral("/sub.jpg") << base + QStringLiteral("/gone/a.jpg");

        const std::vector<bool> answers = FileExistence::check(paths);
        ASSERT_EQ(answers.size(), size_t(paths.size()));
        for (qsizetype i = 0; i < paths.size(); ++i)
            EXPECT_EQ(answers[size_t(i)], QFileInfo::exists(paths.at(i))) << qPrintable(paths.at(i));
        EXPECT_FALSE(answers[size_t(count + 1)]) << "a broken link is not a file";
        EXPECT_TRUE(answers[size_t(count)]) << "a link to a file is";
    }
}
