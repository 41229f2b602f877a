// The whole application on real photos, driven through its window as a user would: the
// real engine, the real face networks, a private X server and a throw-away home.
#include "e2e/QtPrinting.h"
#include "e2e/UserActions.h"
#include "e2e/WholeApplicationFixture.h"

#include "dashboard/DashboardView.h"
#include "dashboard/DashboardHeader.h"
#include "dashboard/StartScanControl.h"
#include "dashboard/StatisticsCard.h"
#include "people/PeopleGridView.h"
#include "people/PeopleStatusSummary.h"
#include "people/PeopleTexts.h"
#include "people/PersonCard.h"
#include "ui/scan/AddFolderButton.h"
#include "ui/scan/ScanPageHost.h"
#include "ui/scan/ScanSourceSelectionView.h"
#include "ui/scan/ScanningOverlay.h"
#include "ui/scan/SelectableSourceRow.h"
#include "ui/kit/GradientPill.h"
#include "ui/widgets/TileGridView.h"

#include <QLabel>

using namespace UserActions;

namespace {

// The scan as the user starts it on the dashboard: the start control, the source sheet (the
// folder source added there through the folder chooser), "Start Scan", the overlay over
// People until the scan ends.
void scanFromDashboard(WholeApplicationFixture& f)
{
    auto* dashboard = f.screen<DashboardView>();
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(click(dashboard->header()->startControl()));
    ScanSourceSelectionView* sheet = waitForWidget<ScanSourceSelectionView>();
    ASSERT_NE(sheet, nullptr) << "the start control opens the source sheet";
    ASSERT_EQ(sheet->rows().size(), 1) << "only the photo library before a folder is added";
    EXPECT_TRUE(sheet->rows()[0]->isChecked());

    ASSERT_TRUE(click(sheet->addFolderButton()));
    ASSERT_TRUE(chooseFolder(f.sourceFolder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->rows().size() == 2; }, uiLimitMilliseconds));
    EXPECT_EQ(sheet->rows()[1]->name(), QStringLiteral("Family Trips"));
    EXPECT_TRUE(sheet->rows()[1]->isChecked());

    ASSERT_TRUE(click(sheet->startButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.screen<PeopleGridView>() != nullptr; }, uiLimitMilliseconds))
        << "starting from the dashboard shows People";
    ScanningOverlay* overlay = f.screen<PeopleGridView>()->pageHost()->overlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isVisible(); }, uiLimitMilliseconds)) << "the overlay shows";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.screen<PeopleGridView>()->pageHost()->overlay()->isVisible(); },
                                WholeApplicationFixture::scanLimitMilliseconds))
        << "the scan did not end";
}

} // namespace

TEST_F(WholeApplicationFixture, scansRealPhotosAndEverythingTheUserDoesLasts)
{
    launch();
    scanFromDashboard(*this);
    if (HasFatalFailure())
        return;

    const ScanFacts facts = readScanData();
    ASSERT_EQ(facts.photoCount, photoCount()) << "every photo is scanned once";
    expectEachLabelledPersonIsOnePerson(facts);

    // People: a card for every person, each showing the photo count the scan data holds.
    auto* people = screen<PeopleGridView>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return people->summary()->isVisible(); }, uiLimitMilliseconds));
    EXPECT_EQ(people->summary()->photosText(), PeopleTexts::statusPhotosText(facts.photoCount));
    EXPECT_EQ(people->summary()->facesText(), PeopleTexts::statusFacesText(facts.faceCount));
    EXPECT_EQ(shownPeople(people), cardTexts(facts.photoCountByName));

    // The dashboard's figures.
    auto* dashboard = open<DashboardView>(AppTab::dashboard);
    ASSERT_NE(dashboard, nullptr);
    const QStringList figures = dashboard->statistics()->values();
    ASSERT_GE(figures.size(), 3);
    EXPECT_EQ(figures[0], QString::number(facts.photoCount));
    EXPECT_EQ(figures[1], QString::number(facts.faceCount));
    EXPECT_EQ(figures[2], QString::number(facts.photoCountByName.size()));
}
