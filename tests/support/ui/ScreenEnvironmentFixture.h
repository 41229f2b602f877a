#pragma once

#include "engine/EngineFixture.h"
#include "platform/FakeDesktopIntegration.h"
#include "platform/FakeImageFileChooser.h"
#include "services/FakePhotoLibrary.h"
#include "ui/FakePresenter.h"
#include "ui/ScreenEnvironment.h"

#include <QList>

#include <memory>

// What a screen is given, built over the engine fixture: a fake presenter, folder chooser,
// image chooser and desktop, the fixture's settings (the engine's too) and a fake photo
// library with a folder of its own, installed process-wide since screens make their own
// gateways to it. Tests store what the engine should find, then ask for the environment.
class ScreenEnvironmentFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The engine's collaborators with this fixture's presenter, desktop and photo library.
    FullLibraryScanViewModel::Collaborators collaborators() const;
    // The environment over the running engine, which is started first if none runs.
    // `select` records the tab in `selections`.
    ScreenEnvironment environment();

    std::shared_ptr<FakePresenter> presenter;
    std::shared_ptr<FakeDesktopIntegration> desktop;
    std::shared_ptr<FakeImageFileChooser> imageChooser;
    std::shared_ptr<FakePhotoLibrary> photoLibrary;
    QList<AppTab> selections;
};
