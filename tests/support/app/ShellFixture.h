#pragma once

#include "app/about/AboutPopoverState.h"
#include "app/shell/ContentView.h"
#include "app/web/SupportContact.h"
#include "engine/EngineFixture.h"
#include "platform/FakeDesktopIntegration.h"
#include "ui/FakePresenter.h"

#include <memory>

// A root view over the engine fixture's settings, scan data and fakes, with a support
// contact that never reaches a server and a desktop that records what it is asked to open.
class ShellFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    FullLibraryScanViewModel::Collaborators collaborators() const;
    // A new root view, not yet shown.
    ContentView& makeContentView();
    // Shows the view and waits until it is on screen.
    ContentView& showContentView();

    std::shared_ptr<FakeDesktopIntegration> desktop;
    std::shared_ptr<FakePresenter> presenter;
    std::unique_ptr<AboutPopoverState> aboutState;
    std::unique_ptr<SupportContact> support;
    std::unique_ptr<ContentView> view;
};
