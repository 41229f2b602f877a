/*
 * Builds what a ContentView needs on top of the engine fixture and keeps one view at a time.
 * References from makeContentView() and showContentView() last until the next rebuild or
 * TearDown().
 */
#include "app/ShellFixture.h"

#include "platform/settings/Settings.h"

#include <QTest>

void ShellFixture::SetUp()
{
    EngineFixture::SetUp();
    desktop = std::make_shared<FakeDesktopIntegration>();
    presenter = std::make_shared<FakePresenter>();
    aboutState = std::make_unique<AboutPopoverState>();
    // No base address: the support contact never contacts anything.
    support = std::make_unique<SupportContact>(std::make_unique<Settings>(dir.filePath(QStringLiteral("support.conf"))),
                                               ServiceAPI([] { return ServiceConfiguration{}; }));
}

void ShellFixture::TearDown()
{
    // The view was built on references to aboutState and support and on the engine's
    // collaborators, so it goes first.
    view.reset();
    EngineFixture::TearDown();
}

FullLibraryScanViewModel::Collaborators ShellFixture::collaborators() const
{
    FullLibraryScanViewModel::Collaborators c = EngineFixture::collaborators();
    c.presenter = presenter;
    c.desktop = desktop;
    return c;
}

ContentView& ShellFixture::makeContentView()
{
    // Destroys the old view before the new one is constructed, so two never coexist.
    view.reset();
    view = std::make_unique<ContentView>(*aboutState, *support, desktop, collaborators());
    return *view;
}

ContentView& ShellFixture::showContentView()
{
    if (!view)
        makeContentView();
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return *view;
}
