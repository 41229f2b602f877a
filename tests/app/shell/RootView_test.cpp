/*
 * Drives the main window's root view through a shared fixture, whose settings, presenter and
 * desktop let the tests choose the answers and read back what was asked of them. The first test
 * needs no window and pins the tab list on which the sidebar loops of the later ones rest. Most
 * others make and show a view, act by clicks, engine calls or the about state, and then read the
 * selection, the current screen's object name, the row locks or the recorded alerts and links.
 * Scans and start-up finish through the event loop, so those tests wait on signals or conditions
 * with time limits. Settings that steer a first show have to be stored before the view is shown.
 */
#include "app/ShellFixture.h"

#include "app/about/AboutOverlay.h"
#include "app/about/AboutPopoverView.h"
#include "app/web/ServiceConfiguration.h"
#include "ui/AppTab.h"
#include "app/shell/HeaderControls.h"
#include "engine/ScanAnalyzer.h"
#include "app/sidebar/SidebarRow.h"
#include "app/sidebar/SidebarView.h"
#include "app/sidebar/SupportButton.h"
#include "platform/log/AppLinks.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/TapArea.h"

#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace {

// Pins the raw strings, their order and both directions of the mapping. The strings are written
// out here instead of taken from the code, so renaming or reordering a tab fails this test.
TEST(AppTab, rawValuesTitlesAndOrder)
{
    const QStringList raws{"dashboard", "people", "library", "similarFaces", "duplicates", "settings"};
    // The sizes must match before the loop indexes both lists with the same position.
    ASSERT_EQ(allAppTabs().size(), raws.size());
    // Each tab goes out to its string and back: position 3 must give "similarFaces", and
    // "similarFaces" must give the tab at position 3 again.
    for (int i = 0; i < raws.size(); ++i) {
        EXPECT_EQ(rawValue(allAppTabs()[i]), raws[i]);
        EXPECT_EQ(appTab(raws[i]), allAppTabs()[i]);
    }
    EXPECT_EQ(title(AppTab::people), QStringLiteral("Trelvane"));
    EXPECT_EQ(title(AppTab::similarFaces), QStringLiteral("Similar Faces"));
    EXPECT_EQ(symbol(AppTab::settings), QStringLiteral("gearshape"));
    // Lookup is exact: a capital letter, a trailing space, an empty string or lost camel case
    // yields no tab rather than a near match.
    for (const char* other : {"People", "people ", "", "similarfaces"})
        EXPECT_FALSE(appTab(QString::fromLatin1(other)).has_value()) << other;
}

// Adds the two steps that the window tests share, both acting on the fixture's current view. After
// a test makes another view, the helpers follow that one.
class RootView : public ShellFixture {
protected:
    // Sends the click straight to the row widget, so whatever lies on top of it is not consulted.
    // A locked row still receives the click and has to ignore it itself.
    void clickRow(AppTab tab)
    {
        SidebarRow* row = view->sidebar()->row(tab);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    }
    // Turns the event loop until the engine reports that it is idle, for at most 20 seconds. The
    // fatal assertion leaves only this helper: on a timeout the failure is recorded and the
    // calling test carries on.
    void waitForScanEnd()
    {
        if (!view->engine().isScanning())
            return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->engine().isScanning(); }, 20000));
    }
};

TEST_F(RootView, opensOnTheDashboardWithTheFixedLayoutWhenNoAutoScanIsAsked)
{
    ContentView& root = makeContentView();
    // The spy is attached between making and showing the view, so a summary signal sent during the
    // show itself is counted as well.
    QSignalSpy warmed(&root.engine(), &FullLibraryScanViewModel::duplicateSummaryChanged);
    showContentView();
    // The count is checked first because wait() sees only signals that arrive after it is called;
    // a warm-up that had already finished would otherwise run into the timeout.
    EXPECT_TRUE(warmed.count() > 0 || warmed.wait(10000)) << "the similar-photos cache is warmed on first show";
    EXPECT_EQ(root.selection(), AppTab::dashboard);
    EXPECT_FALSE(root.engine().isScanning());
    EXPECT_EQ(root.size(), QSize(1100, 600));
    EXPECT_EQ(root.sidebar()->width(), 240);
    // The sidebar and the screen's container share the width exactly: 240 + 860 = 1100.
    EXPECT_EQ(root.currentScreen()->parentWidget()->width(), 860);
    EXPECT_EQ(root.currentScreen()->objectName(), QStringLiteral("screen-dashboard"));
}

TEST_F(RootView, autoScanRunsOnceOnFirstShowAndSelectsPeople)
{
    // Stored before the view is made and shown, since the first show is what acts on it.
    settings->setBool(QStringLiteral("autoScanOnLaunch"), true);
    // A scan over this small library may end while the window waits to be exposed: what
    // counts is that showing started one.
    QSignalSpy scanning(&makeContentView().engine(), &FullLibraryScanViewModel::isScanningChanged);
    ContentView& root = showContentView();
    EXPECT_EQ(root.selection(), AppTab::people);
    // At least one change, not exactly one: a short scan may have both started and ended by now,
    // and each change of state can add to the count.
    EXPECT_GE(scanning.count(), 1) << "showing must start the automatic scan";
    EXPECT_EQ(root.currentScreen()->objectName(), QStringLiteral("screen-people"));
    waitForScanEnd();

    // Showing the window again is not a new launch: no second scan, the selection stays.
    root.setSelection(AppTab::library);
    // Taken once the scan has ended, so its closing signal is already included and any increase
    // after the second show would mean a new scan.
    const qsizetype changes = scanning.count();
    root.hide();
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    EXPECT_EQ(root.selection(), AppTab::library);
    EXPECT_EQ(scanning.count(), changes) << "no second scan";
}

// The window's view shows at once and builds its sidebar and screen when the engine has read
// the scan data on a worker; what a first show does then happens once it is ready.
TEST_F(RootView, aViewStartedLaterBuildsItsScreensOnceTheEngineHasStarted)
{
    settings->setBool(QStringLiteral("autoScanOnLaunch"), true);
    // Built directly because this test needs the later start-up mode; it is still stored in the
    // fixture's view so that waitForScanEnd() can reach its engine.
    view = std::make_unique<ContentView>(*aboutState, *support, desktop, collaborators(), nullptr,
                                         ContentView::StartUp::later);
    ContentView& root = *view;
    // Must exist before the event loop turns, or the single ready signal could be missed.
    QSignalSpy ready(&root, &ContentView::ready);
    // The data is read on a worker whose end the event loop delivers: until it turns, the
    // view is shown without the sidebar, a screen or the automatic scan.
    root.show();
    EXPECT_TRUE(root.isVisible());
    EXPECT_FALSE(root.isReady());
    EXPECT_EQ(root.sidebar(), nullptr);
    EXPECT_EQ(root.currentScreen(), nullptr);
    EXPECT_FALSE(root.engine().isScanning());
    // Choosing a tab this early is allowed but builds nothing. The automatic scan then replaces
    // the choice, which is why the selection checked after the wait is people and not library.
    root.setSelection(AppTab::library);
    EXPECT_EQ(root.currentScreen(), nullptr) << "no screen before the engine has started";
    ASSERT_TRUE(ready.wait(10000));
    // Start-up reports itself once; a second signal would suggest that the sidebar and screen were
    // set up twice.
    EXPECT_EQ(ready.count(), 1);
    ASSERT_TRUE(root.isReady());
    EXPECT_TRUE(root.sidebar()->isVisible());
    EXPECT_EQ(root.selection(), AppTab::people) << "the automatic scan of a first show";
    EXPECT_TRUE(root.currentScreen()->isVisible());
    EXPECT_EQ(root.currentScreen()->objectName(), QStringLiteral("screen-people"));
    waitForScanEnd();
}

// Follows the lock through a whole scan: it goes on with the start, lets just the people row
// react, and comes off all rows at the end.
TEST_F(RootView, sidebarLocksEveryTabButPeopleWhileAScanRuns)
{
    ContentView& root = showContentView();
    root.engine().startScan(); // marks the scan running before its first suspension
    // Without a running scan the lock checks below would be testing the idle state.
    ASSERT_TRUE(root.engine().isScanning());
    for (AppTab tab : allAppTabs())
        EXPECT_EQ(root.sidebar()->row(tab)->isLocked(), tab != AppTab::people) << rawValue(tab).toStdString();

    clickRow(AppTab::library);
    EXPECT_EQ(root.selection(), AppTab::dashboard) << "a locked row must ignore clicks";
    EXPECT_EQ(root.currentScreen()->objectName(), QStringLiteral("screen-dashboard")) << "the shown screen stays";
    clickRow(AppTab::people);
    EXPECT_EQ(root.selection(), AppTab::people);
    EXPECT_TRUE(root.sidebar()->row(AppTab::people)->isSelected());

    waitForScanEnd();
    // The lock has to lift from the rows without another show or tab switch; the click that
    // follows shows that the same library row works again.
    for (AppTab tab : allAppTabs())
        EXPECT_FALSE(root.sidebar()->row(tab)->isLocked());
    clickRow(AppTab::library);
    EXPECT_EQ(root.selection(), AppTab::library);
}

// A scan that cannot run says so in one alert, whichever control started it; finding nothing
// new is no failure and shows nothing.
TEST_F(RootView, aFailedScanShowsOneAlert)
{
    ContentView& root = showContentView();
    // This first scan runs without the test having stored any source, and it must end quietly.
    root.engine().startScan();
    waitForScanEnd();
    EXPECT_TRUE(presenter->requests.isEmpty());

    // The second half needs a source holding a picture, so that the scan has work that calls for
    // an analyzer. It is stored before the new view is made.
    storeSources({folderSource(makeFolder(QStringLiteral("Pics")))});
    makeFile(QStringLiteral("Pics/a.jpg"));
    makeContentView();
    ContentView& failing = showContentView();
    // The factory throws instead of returning an analyzer, so the scan fails for a known reason
    // whose text can be looked for in the alert.
    failing.engine().setScanEnvironment({[]() -> std::shared_ptr<ScanAnalyzer> {
        throw std::runtime_error("model file missing");
    }, 2});
    failing.engine().startScan();
    waitForScanEnd();
    // The presenter serves both views, so one request in total means none from the quiet scan and
    // exactly one from the failing scan.
    ASSERT_EQ(presenter->requests.size(), 1);
    const AlertRequest& alert = presenter->requests.at(0);
    EXPECT_EQ(alert.title, QStringLiteral("Scan Failed"));
    // The alert and the engine's status line must tell the same story, and the exception's own
    // text has to survive into it.
    EXPECT_EQ(alert.message, failing.engine().statusText());
    EXPECT_TRUE(alert.message.contains(QStringLiteral("model file missing")));
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
}

TEST_F(RootView, screensAreRebuiltOnEveryTabSwitch)
{
    ContentView& root = showContentView();
    // A QPointer turns null when its object is destroyed, so the old screen can be checked without
    // touching freed memory.
    QPointer<QWidget> first = root.currentScreen();
    clickRow(AppTab::duplicates);
    // Objects released with deleteLater() go only when their deferred-delete event is handled.
    // Delivering those events here makes the check independent of when the event loop next runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the previous screen must go";
    EXPECT_EQ(root.currentScreen()->objectName(), QStringLiteral("screen-duplicates"));

    // Leaving and coming back gives a screen with the same object name, so the name cannot tell a
    // rebuilt screen from a kept one; the pointer to the first one can.
    QPointer<QWidget> duplicates = root.currentScreen();
    clickRow(AppTab::dashboard);
    clickRow(AppTab::duplicates);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(duplicates.isNull());
    ASSERT_NE(root.currentScreen(), nullptr);
    EXPECT_EQ(root.currentScreen()->objectName(), QStringLiteral("screen-duplicates"));

    // The selected row is drawn on the soft accent; the others on the sidebar's own colour.
    SidebarRow* selected = root.sidebar()->row(AppTab::duplicates);
    // Samples one pixel near the left edge at half height. Both sides are compared as opaque RGB
    // values, so the alpha channel plays no part.
    const QImage shot = selected->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(16, shot.height() / 2)).rgb(), Palette::accentSofter().rgb());
    // Grabs the sidebar over the row's rectangle instead of the row alone, so the picture includes
    // what the sidebar paints behind an unselected row.
    const QImage other = root.sidebar()->grab(root.sidebar()->row(AppTab::library)->geometry()).toImage();
    EXPECT_EQ(QColor(other.pixel(16, other.height() / 2)).rgb(), Palette::sidebarBackground().rgb());

    // Counts across all tabs, which also catches a row that stayed highlighted after the earlier
    // switches.
    int highlighted = 0;
    for (AppTab tab : allAppTabs())
        highlighted += root.sidebar()->row(tab)->isSelected() ? 1 : 0;
    EXPECT_EQ(highlighted, 1);
}

TEST_F(RootView, aboutCardSwallowsTheFirstOutsideClickAndCloses)
{
    ContentView& root = showContentView();
    AboutOverlay* overlay = root.aboutOverlay();
    EXPECT_FALSE(overlay->isVisible());

    aboutState->setIsPresented(true);
    ASSERT_TRUE(overlay->isVisible());
    ASSERT_NE(overlay->card(), nullptr);
    EXPECT_EQ(overlay->card()->width(), 360);
    // QRect::right() is the last column inside the rectangle, hence the + 1. The card's right edge
    // is at 1086, 14 short of the window's 1100, which puts its left edge at 726.
    EXPECT_EQ(overlay->card()->geometry().right() + 1, 1100 - 14);
    EXPECT_EQ(overlay->card()->geometry().top(), 40);

    // A click where the Library row lies only closes the card.
    SidebarRow* library = root.sidebar()->row(AppTab::library);
    // The point is worked out in the root view's coordinates but clicked on the overlay, so the
    // two have to share the same origin.
    const QPoint onRow = library->mapTo(&root, library->rect().center());
    QTest::mouseClick(overlay, Qt::LeftButton, {}, onRow);
    EXPECT_FALSE(aboutState->isPresented());
    // Had the click also reached the row below, the selection would now be library.
    EXPECT_EQ(root.selection(), AppTab::dashboard);

    // The card's own close button closes it too.
    aboutState->setIsPresented(true);
    auto* close = overlay->card()->findChild<TapArea*>(QStringLiteral("aboutClose"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    EXPECT_FALSE(aboutState->isPresented());
    // The state flips at once, but the overlay is given up to two seconds to disappear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, 2000));
}

// Clicks go through the window's own hit-testing, as a real click does: whatever widget lies
// under the point gets it, and whatever it ignores travels to the widgets behind.
TEST_F(RootView, aboutCardKeepsClicksOnItsBodyAndClosesOnAClickOutside)
{
    ContentView& root = showContentView();
    aboutState->setIsPresented(true);
    AboutPopoverView* card = root.aboutOverlay()->card();
    ASSERT_NE(card, nullptr);
    QWindow* window = root.windowHandle();
    ASSERT_NE(window, nullptr);
    const auto onCard = [&](QWidget* part, QPoint at) { return part->mapTo(&root, at); };
    auto* footer = card->findChild<QLabel*>(QStringLiteral("aboutFooter"));
    ASSERT_NE(footer, nullptr);
    // This label is found by its text; the assertion below stops the test if the wording changes.
    QLabel* feature = nullptr;
    for (QLabel* label : card->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Organize & Group"))
            feature = label;
    ASSERT_NE(feature, nullptr);

    // Each point is paired with a name that is printed on failure, and mapped to window
    // coordinates because the clicks go to the window. They cover bare padding, two labels and the
    // outermost left edge.
    const std::pair<const char*, QPoint> inside[] = {
        {"padding", onCard(card, QPoint(4, 4))},
        {"footer text", onCard(footer, footer->rect().center())},
        {"feature row", onCard(feature, feature->rect().center())},
        {"left edge halfway down", onCard(card, QPoint(1, card->height() / 2))},
    };
    for (const auto& [where, point] : inside) {
        QTest::mouseClick(window, Qt::LeftButton, {}, point);
        EXPECT_TRUE(aboutState->isPresented()) << where;
        // Presents the card again so that one point which wrongly closed it does not make the
        // following ones fail too.
        aboutState->setIsPresented(true);
    }

    SidebarRow* library = root.sidebar()->row(AppTab::library);
    QTest::mouseClick(window, Qt::LeftButton, {}, library->mapTo(&root, library->rect().center()));
    EXPECT_FALSE(aboutState->isPresented());
    EXPECT_EQ(root.selection(), AppTab::dashboard) << "the click outside only closes the card";
}

TEST_F(RootView, aboutCardFallsBackToTheGradientTileWithoutAnIcon)
{
    ContentView& root = showContentView();
    aboutState->setIsPresented(true);
    ASSERT_NE(root.aboutOverlay()->card(), nullptr);
    // The tests run without the program's resources, so no application icon exists.
    EXPECT_NE(root.aboutOverlay()->card()->findChild<QWidget*>(QStringLiteral("gradientTile")), nullptr);
    const QString footer = root.aboutOverlay()->card()->findChild<QLabel*>(QStringLiteral("aboutFooter"))->text();
    EXPECT_TRUE(footer.contains(QString::number(QDate::currentDate().year())));
    EXPECT_TRUE(footer.contains(QStringLiteral("Trelvane")));
}

// The privacy statement is true of the build: one that names no web service (the default)
// never goes online; one that does says what does.
TEST_F(RootView, aboutCardSaysWhetherTheBuildGoesOnline)
{
    // Builds a separate card for the given flag and returns the full text of the label that starts
    // with the privacy sentence. If no label does, the empty result fails the comparisons below.
    const auto statement = [&](bool goesOnline) {
        AboutInfo info = AboutInfo::make(std::nullopt, std::nullopt, std::nullopt);
        info.goesOnline = goesOnline;
        AboutPopoverView card(*desktop, *presenter, info);
        for (const QLabel* label : card.findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Photos and face data never leave this computer.")))
                return label->text();
        return QString();
    };
    EXPECT_EQ(statement(false),
              QStringLiteral("Photos and face data never leave this computer. Trelvane itself never connects to the "
                             "internet."));
    EXPECT_TRUE(statement(true).endsWith(QStringLiteral("Only the update check and the support number lookup use the "
                                                        "internet.")));
    // A configuration left at its defaults names no service; with both a product and a base
    // address filled in, it does.
    ServiceConfiguration configuration;
    EXPECT_FALSE(configuration.namesService());
    configuration.productId = QStringLiteral("app.trelvane");
    configuration.apiBase = QStringLiteral("https://service.example");
    EXPECT_TRUE(configuration.namesService());
}

TEST_F(RootView, titleBarButtonsToggleAboutAndOpenHelp)
{
    // The controls are built on their own, without a content view, so the about state is checked
    // directly and not through the overlay.
    HeaderControls controls(*aboutState, *desktop, *presenter);
    EXPECT_EQ(controls.size(), QSize(210, 28));
    EXPECT_EQ(controls.helpButton()->toolTip(), QStringLiteral("Help"));
    EXPECT_EQ(controls.aboutButton()->toolTip(), QStringLiteral("About Trelvane"));
    controls.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls));
    // The about button ends at 206, leaving 4 of the 210 free at the right.
    EXPECT_EQ(controls.aboutButton()->geometry().right() + 1, 210 - 4);
    EXPECT_GT(controls.aboutButton()->x(), controls.helpButton()->x());

    // Two clicks in a row show that the button toggles: the first presents the card, the second
    // dismisses it.
    QTest::mouseClick(controls.aboutButton(), Qt::LeftButton);
    EXPECT_TRUE(aboutState->isPresented());
    QTest::mouseClick(controls.aboutButton(), Qt::LeftButton);
    EXPECT_FALSE(aboutState->isPresented());

    QTest::mouseClick(controls.helpButton(), Qt::LeftButton);
    ASSERT_EQ(desktop->openedUrls.size(), 1u);
    EXPECT_EQ(desktop->openedUrls[0], AppLinks::help());
    EXPECT_TRUE(presenter->requests.isEmpty());

    // From here the desktop reports that it could not open the link, which must lead to an alert
    // instead of passing silently.
    desktop->openUrlSucceeds = false;
    QTest::mouseClick(controls.helpButton(), Qt::LeftButton);
    ASSERT_EQ(presenter->requests.size(), 1);
    EXPECT_EQ(presenter->requests[0].title, QStringLiteral("No Web Browser Answered"));
}

TEST_F(RootView, supportButtonShowsTheNumberAndOpensItsChat)
{
    ContentView& root = showContentView();
    SupportButton* button = root.sidebar()->supportButton();
    // The number shown and the chat opened come from the same support object, so both are compared
    // with it rather than with fixed text.
    EXPECT_EQ(button->shownNumber(), support->display());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Chat with us on WhatsApp"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_EQ(desktop->openedUrls.size(), 1u);
    EXPECT_EQ(desktop->openedUrls[0], support->chatLink());
    EXPECT_TRUE(presenter->requests.isEmpty());

    // Same failure path as for the help button: the click must end in one alert with the same
    // title.
    desktop->openUrlSucceeds = false;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_EQ(presenter->requests.size(), 1);
    EXPECT_EQ(presenter->requests[0].title, QStringLiteral("No Web Browser Answered"));
}

} // namespace
