#include "app/ShellFixture.h"

#include "platform/photos/PhotoLibrary.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

namespace {

using PhotoLibraryWiring = ShellFixture;

// The root view gives the process-wide library the window's presenter and the desktop's
// Trash, so deleting a library photo asks first and then really moves the file.
TEST_F(PhotoLibraryWiring, libraryDeletionAsksThroughTheWindowAndUsesTheDesktopTrash)
{
    const QString root = dir.filePath(QStringLiteral("Photos Library.photoslibrary"));
    ASSERT_TRUE(QDir().mkpath(root));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(root + QStringLiteral("/a.png")));
    qputenv("TRELVANE_PHOTO_LIBRARY", root.toUtf8());
    makeContentView();
    qunsetenv("TRELVANE_PHOTO_LIBRARY");

    const auto library = PhotoLibrary::shared();
    const QList<PhotoAsset> assets = library->fetchAssets({QStringLiteral("a.png")});
    ASSERT_EQ(assets.size(), 1);
    std::optional<PhotoDeletionResult> result;
    auto run = [&]() -> QCoro::Task<> { result = co_await library->deleteAssets(assets); };
    auto task = run();
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);

    EXPECT_TRUE(result->success) << result->error.toStdString();
    EXPECT_EQ(presenter->requests.size(), 1);
    EXPECT_EQ(desktop->trashed, QStringList{root + QStringLiteral("/a.png")});
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/a.png")));
}

} // namespace
