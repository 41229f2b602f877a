#include "app/ShellFixture.h"

#include "platform/photos/PhotoLibrary.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "ui/ScreenEnvironment.h"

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
    presenter->answer = [](const AlertRequest& request) { return int(request.buttons.indexOf(QStringLiteral("Delete"))); };
    std::optional<PhotoDeletionResult> result;
    auto run = [&]() -> QCoro::Task<> { result = co_await library->deleteAssets(assets); };
    auto task = run();
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);

    EXPECT_TRUE(result->success) << result->error.toStdString();
    EXPECT_EQ(presenter->requests.size(), 1);
    EXPECT_EQ(desktop->trashed, QStringList{root + QStringLiteral("/a.png")});
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/a.png")));
}

// Screens are given the window's own collaborators and the library's folder.
TEST_F(PhotoLibraryWiring, screensAreGivenTheWindowsCollaboratorsAndTheLibraryFolder)
{
    const QString root = dir.filePath(QStringLiteral("Photos Library.photoslibrary"));
    ASSERT_TRUE(QDir().mkpath(root));
    qputenv("TRELVANE_PHOTO_LIBRARY", root.toUtf8());
    ContentView& content = makeContentView();
    qunsetenv("TRELVANE_PHOTO_LIBRARY");

    const ScreenEnvironment environment = content.screenEnvironment();
    EXPECT_EQ(&environment.engine, &content.engine());
    EXPECT_EQ(&environment.settings, settings.get());
    EXPECT_EQ(&environment.presenter, presenter.get());
    EXPECT_EQ(&environment.folderChooser, chooser.get());
    EXPECT_EQ(&environment.desktop, desktop.get());
    EXPECT_EQ(environment.photoLibraryFolder, root);
    environment.select(AppTab::duplicates);
    EXPECT_EQ(content.selection(), AppTab::duplicates);
}

// Without a store of its own the view makes the standard one and hands it to the engine, so
// a switch a screen turns on is what the engine reads.
TEST_F(PhotoLibraryWiring, theViewMakesOneStoreForTheEngineAndTheScreens)
{
    FullLibraryScanViewModel::Collaborators c = collaborators();
    c.settings = nullptr;
    view = std::make_unique<ContentView>(*aboutState, *support, desktop, c);
    Settings& shared = view->screenEnvironment().settings;
    EXPECT_EQ(&shared, &view->settings());
    EXPECT_EQ(shared.filePath(), Settings().filePath());

    shared.setBool(SettingsKeys::autoScanOnLaunch, true);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    shared.remove(SettingsKeys::autoScanOnLaunch);
    EXPECT_EQ(view->selection(), AppTab::people);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->engine().isScanning(); }, 20000));
}

} // namespace
