/*
 * Builds the fakes a screen needs on top of the engine fixture and hands them out as references,
 * so an environment is valid only as long as the fixture's members. One fake photo library stands
 * behind both the engine's service and the process-wide instance.
 */
#include "ui/ScreenEnvironmentFixture.h"

#include "services/photos/PhotoLibraryService.h"

void ScreenEnvironmentFixture::SetUp()
{
    EngineFixture::SetUp();
    presenter = std::make_shared<FakePresenter>();
    desktop = std::make_shared<FakeDesktopIntegration>();
    imageChooser = std::make_shared<FakeImageFileChooser>();
    photoLibrary = std::make_shared<FakePhotoLibrary>();
    photoLibrary->root = makeFolder(QStringLiteral("Photos Library.photoslibrary"));
    PhotoLibrary::installShared(photoLibrary);
}

void ScreenEnvironmentFixture::TearDown()
{
    EngineFixture::TearDown();
    // A library left installed would carry over into the next test of the process.
    PhotoLibrary::installShared(nullptr);
}

FullLibraryScanViewModel::Collaborators ScreenEnvironmentFixture::collaborators() const
{
    FullLibraryScanViewModel::Collaborators c = EngineFixture::collaborators();
    c.presenter = presenter;
    c.desktop = desktop;
    c.photoLibrary = std::make_shared<PhotoLibraryService>(photoLibrary);
    return c;
}

ScreenEnvironment ScreenEnvironmentFixture::environment()
{
    // An engine the test has already started is kept, with the collaborators it was given then.
    if (!engine)
        start(collaborators());
    return ScreenEnvironment{
        .engine = *engine,
        .similarFaces = nullptr,
        .select = [this](AppTab tab) { selections.append(tab); },
        .settings = *settings,
        .presenter = *presenter,
        .folderChooser = *chooser,
        .imageChooser = *imageChooser,
        .desktop = *desktop,
        .photoLibraryFolder = photoLibrary->root,
    };
}
