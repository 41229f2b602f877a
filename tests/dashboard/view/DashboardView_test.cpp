/*
 * Checks the dashboard as a whole, from its figures and source rows to the scan control, its
 * sheets and navigation, over a real engine and a fake photo library. show() builds it around one
 * library photo whose image request is held back, so a scan keeps running until finishScan() lets
 * that photo go. Tab switches are collected in selections rather than carried out, which lets
 * tests check their order. Cards follow the engine on a later turn of the event loop, so tests
 * wait for drawn text after changing something.
 */
#include "dashboard/DashboardView.h"

#include "dashboard/BreathingCircle.h"
#include "dashboard/CardFooterButton.h"
#include "dashboard/DashboardHeader.h"
#include "dashboard/ManageSourcesView.h"
#include "dashboard/RecentScanCard.h"
#include "dashboard/ScanRing.h"
#include "dashboard/ScanSourcesCard.h"
#include "dashboard/SourceRowView.h"
#include "dashboard/StartScanControl.h"
#include "dashboard/StatisticsCard.h"
#include "engine/ScanAnalyzer.h"
#include "platform/settings/SettingsKeys.h"
#include "ui/ScreenEnvironmentFixture.h"
#include "ui/kit/GradientPill.h"
#include "ui/scan/ScanSourceSelectionView.h"
#include "ui/widgets/PillButton.h"
#include "ui/widgets/TapArea.h"

#include <QPaintEvent>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// Finds no faces: these tests only care whether a scan runs.
class NoFaces final : public ScanAnalyzer {
public:
    ImageAnalysis analyze(const QImage&, const CancellationToken&) const override { return {}; }
};

class DashboardViewTest : public ScreenEnvironmentFixture {
protected:
    // A dashboard in a window of the app's size, shown, over an engine whose one library
    // photo is held until the test lets it go, so a scan started here keeps running.
    DashboardView& show()
    {
        photoLibrary->add(QStringLiteral("held.jpg"));
        // Must be on before a scan starts, or the scan could run to its end before the test has
        // looked at it.
        photoLibrary->holdImageRequests = true;
        const ScreenEnvironment env = environment();
        // Put in place before a test can start a scan, so scans here add no people to the figures.
        engine->setScanEnvironment({[] { return std::make_shared<NoFaces>(); }, 2});
        window = std::make_unique<QWidget>();
        window->resize(860, 600);
        view = new DashboardView(env, window.get());
        view->resize(window->size());
        window->show();
        // An ASSERT needs a function that returns nothing, so a failure here is recorded and the
        // test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *view;
    }

    // Lets a single request go, which is enough because show() adds a single photo. Returns false
    // when no request turns up or the scan does not end within the wait.
    bool finishScan()
    {
        // The request appears only once the scan has reached the photo; releasing earlier would
        // release nothing.
        if (!QTest::qWaitFor([&] { return photoLibrary->heldCount() > 0; }))
            return false;
        photoLibrary->releaseOldestHeld();
        return QTest::qWaitFor([&] { return !engine->isScanning(); });
    }

    void TearDown() override
    {
        // A test that stopped early may leave a scan waiting for its held photo, so it is brought
        // to an end before the window and the engine go.
        if (engine && engine->isScanning())
            finishScan();
        window.reset();
        ScreenEnvironmentFixture::TearDown();
    }

    std::unique_ptr<QWidget> window;
    // Turns null when the window, or a test itself, deletes the dashboard.
    QPointer<DashboardView> view;
};

TEST_F(DashboardViewTest, ShowsTheFiguresAndFollowsEngineChangesOncePerTurn)
{
    LibraryScanData data;
    addPhoto(data, "photos:held.jpg", "Apple Photos Library");
    // A name like this one counts as unnamed in the statistics, until the rename below.
    const PersonRecord person = addPerson(data, "Person 1", "photos:held.jpg");
    addFace(data, person, "photos:held.jpg");
    storeScanData(data);
    DashboardView& dashboard = show();

    EXPECT_EQ(dashboard.statistics()->values()[2], "1");
    EXPECT_EQ(dashboard.statistics()->subtitles()[2], "1 Unnamed");
    EXPECT_EQ(dashboard.header()->startControl()->title(), "Start New Scan");
    EXPECT_EQ(dashboard.recentScanCard()->statusText(), QString());
    EXPECT_EQ(dashboard.recentScanCard()->dateLine(), "No scans yet");
    EXPECT_EQ(dashboard.recentScanCard()->ring()->percentText(), "0%");

    engine->renamePerson(person.id, "Anna");
    engine->setPhotosLibraryEnabled(false);
    // Coalesced: nothing is redrawn inside the burst, everything on the next turn.
    EXPECT_EQ(dashboard.statistics()->subtitles()[2], "1 Unnamed");
    EXPECT_TRUE(QTest::qWaitFor([&] { return dashboard.statistics()->subtitles()[2] == "0 Unnamed"; }));
    // Read without another wait: the second change must have arrived in the same update as the
    // rename.
    EXPECT_EQ(dashboard.sourcesCard()->rows()[0]->checkSymbol(), "square");
}

TEST_F(DashboardViewTest, SourceCardRowsDrawTheirRowsAndActOnTap)
{
    DashboardView& dashboard = show();
    const auto& rows = dashboard.sourcesCard()->rows();
    // The first row is the photo library; the other three are open places for folders, drawn faint
    // with a plus.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0]->shownName(), "Photos Library");
    EXPECT_EQ(rows[0]->checkSymbol(), "checkmark.square.fill");
    EXPECT_DOUBLE_EQ(rows[0]->drawnOpacity(), 1.0);
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(rows[i]->showsPlus());
        EXPECT_EQ(rows[i]->checkSymbol(), QString());
        EXPECT_DOUBLE_EQ(rows[i]->drawnOpacity(), 0.55);
    }
    QTest::mouseClick(rows[0], Qt::LeftButton);
    EXPECT_FALSE(engine->photosLibraryEnabled());
    // The engine and the store change within the click, while the row's symbol follows later and
    // is awaited.
    EXPECT_EQ(settings->boolValue(SettingsKeys::photosLibraryEnabled), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows[0]->checkSymbol() == "square"; }));

    chooser->answers = {makeFolder("Docs")};
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows[1]->shownName() == "Docs"; }));
    EXPECT_FALSE(rows[1]->showsPlus());
    EXPECT_DOUBLE_EQ(rows[1]->drawnOpacity(), 1.0);
    // The folder has been added but not scanned, so there is nothing to count yet.
    EXPECT_EQ(rows[1]->shownDetail(), "0 items");

    QTest::mouseClick(dashboard.sourcesCard()->manageSourcesButton(), Qt::LeftButton);
    ASSERT_NE(dashboard.manageSources(), nullptr);
    EXPECT_TRUE(dashboard.manageSources()->isVisible());
}

TEST_F(DashboardViewTest, StartingFromTheSheetSwitchesToPeopleThenScans)
{
    DashboardView& dashboard = show();
    QTest::mouseClick(dashboard.header()->startControl(), Qt::LeftButton);
    QPointer<ScanSourceSelectionView> sheet = dashboard.sourceSelection();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(selections.isEmpty());

    // -1 means that no scan has started. The handler records the number of tab switches at the
    // first start only: a scan begun before the switch would leave 0, and the right order leaves
    // 1.
    qsizetype switchesWhenScanStarted = -1;
    QObject::connect(engine.get(), &FullLibraryScanViewModel::isScanningChanged, engine.get(), [&] {
        if (engine->isScanning() && switchesWhenScanStarted < 0)
            switchesWhenScanStarted = selections.size();
    });
    QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
    EXPECT_EQ(selections, QList<AppTab>{AppTab::people});
    EXPECT_EQ(switchesWhenScanStarted, 1);
    EXPECT_TRUE(engine->isScanning());
    // The window deletes the dashboard on the switch; the scan goes on without it.
    delete view;
    EXPECT_TRUE(engine->isScanning());
    // Ending the scan here shows that it can complete with the dashboard already deleted.
    ASSERT_TRUE(finishScan());
}

TEST_F(DashboardViewTest, CancelledSheetStartsNothingAndAScanDimsTheControl)
{
    DashboardView& dashboard = show();
    StartScanControl* control = dashboard.header()->startControl();
    QTest::mouseClick(control, Qt::LeftButton);
    QPointer<ScanSourceSelectionView> sheet = dashboard.sourceSelection();
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    // The sheet deletes itself after the rejection, not during it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
    EXPECT_TRUE(selections.isEmpty());
    EXPECT_FALSE(engine->isScanning());

    engine->startScan();
    ASSERT_TRUE(engine->isScanning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->title() == "Scanning..."; }));
    EXPECT_DOUBLE_EQ(control->drawnOpacity(), 0.6);
    EXPECT_EQ(dashboard.recentScanCard()->statusText(), "Scanning");
    // The control is dimmed but still receives the click; while a scan runs, that must not open
    // the sheet.
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_EQ(dashboard.sourceSelection(), nullptr);

    ASSERT_TRUE(finishScan());
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->title() == "Start New Scan"; }));
    EXPECT_DOUBLE_EQ(control->drawnOpacity(), 1.0);
    EXPECT_EQ(dashboard.recentScanCard()->statusText(), "Completed");
    EXPECT_EQ(dashboard.recentScanCard()->ring()->percentText(), "100%");
}

// A scan that could not reach a source completes, and the card names what it skipped.
TEST_F(DashboardViewTest, TheRecentScanCardNamesASourceTheScanSkipped)
{
    storeSources({folderSource(dir.filePath("Away"))}); // its folder is not there
    DashboardView& dashboard = show();
    // Before the first scan there is nothing to report, even though the folder is already missing.
    EXPECT_EQ(dashboard.recentScanCard()->skippedNote(), QString());
    engine->startScan();
    ASSERT_TRUE(finishScan());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard.recentScanCard()->statusText() == "Completed"; }));
    EXPECT_EQ(dashboard.recentScanCard()->skippedNote(),
              QString::fromUtf8("\u201CAway\u201D was not scanned: not connected"));
}

TEST_F(DashboardViewTest, QuickActionsAndViewResultsNavigate)
{
    // Starting from exactMatch, tile 2 has to end on that value, and the switch to similarPhotos
    // can then only come from tile 3.
    settings->setString(SettingsKeys::duplicateMatchingCriteria, QStringLiteral("exactMatch"));
    DashboardView& dashboard = show();
    const auto& tiles = dashboard.quickActionsCard()->tiles();
    ASSERT_EQ(tiles.size(), 6);
    QTest::mouseClick(tiles[2], Qt::LeftButton);
    EXPECT_EQ(settings->stringValue(SettingsKeys::duplicateMatchingCriteria), QStringLiteral("exactMatch"));
    QTest::mouseClick(tiles[3], Qt::LeftButton);
    EXPECT_EQ(settings->stringValue(SettingsKeys::duplicateMatchingCriteria), QStringLiteral("similarPhotos"));
    for (int i : {0, 1, 4, 5})
        QTest::mouseClick(tiles[i], Qt::LeftButton);
    QTest::mouseClick(dashboard.recentScanCard()->viewResultsButton(), Qt::LeftButton);
    // In click order: tiles 2, 3, 0, 1, 4 and 5, then the results button. Tiles 2 and 3 lead to
    // the same tab and differ only in the criteria they leave in the settings.
    const QList<AppTab> expected{AppTab::duplicates, AppTab::duplicates, AppTab::similarFaces, AppTab::people,
                                 AppTab::people,     AppTab::library,    AppTab::people};
    EXPECT_EQ(selections, expected);
}

// Counts paint events and where they fall.
class PaintWatcher : public QObject {
public:
    // Each region is in the coordinates of the widget it is paired with.
    QList<std::pair<QWidget*, QRegion>> paints;

protected:
    // Returning false passes the event on, so the watched widgets still paint. The cast relies on
    // the filter being installed on widgets only.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paints.append({static_cast<QWidget*>(watched), static_cast<QPaintEvent*>(event)->region()});
        return false;
    }
};

TEST_F(DashboardViewTest, BreathingPulsesWhileShownAndRepaintsOnlyItsCircle)
{
    DashboardView& dashboard = show();
    BreathingCircle* circle = dashboard.header()->startControl()->breathingCircle();
    EXPECT_TRUE(circle->isBreathing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return circle->phase() > 0.05; }, 3000));
    EXPECT_GT(circle->scale(), 0.98);
    EXPECT_GT(circle->fillOpacity(), 0.15);

    QTest::qWait(50); // let the first full paint of the window settle
    // A local object can serve as the filter, because Qt drops a destroyed filter from the objects
    // it was installed on.
    PaintWatcher watcher;
    // findChildren() leaves out the object it is called on, so the dashboard is added by hand.
    const QList<QWidget*> widgets = dashboard.findChildren<QWidget*>() << &dashboard;
    for (QWidget* widget : widgets)
        widget->installEventFilter(&watcher);
    const QRect circleArea(circle->mapTo(&dashboard, QPoint(0, 0)), circle->size());
    // Waits for several paints, since a single one would not show that the pulse keeps going.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::count_if(watcher.paints.cbegin(), watcher.paints.cend(),
                             [&](const auto& paint) { return paint.first == circle; }) >= 3;
    }));
    for (const auto& [widget, region] : watcher.paints) {
        // Qt also repaints what lies beneath a child that is not opaque, so parents of the circle
        // may turn up here. Moving each region into the dashboard's coordinates makes them
        // comparable with the circle's area.
        const QRegion inDashboard = region.translated(widget->mapTo(&dashboard, QPoint(0, 0)));
        EXPECT_TRUE(QRegion(circleArea).contains(inDashboard.boundingRect()))
            << widget->metaObject()->className() << " repainted outside the circle";
    }

    // A new dashboard starts at rest until its control is shown.
    auto* fresh = new DashboardView(environment(), nullptr);
    EXPECT_FALSE(fresh->header()->startControl()->breathingCircle()->isBreathing());
    // It has no parent that would delete it.
    delete fresh;
}

} // namespace
