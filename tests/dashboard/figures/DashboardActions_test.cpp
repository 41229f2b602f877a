/*
 * Taps rows and buttons of the dashboard through DashboardActions and checks what changes in the
 * engine, the stored settings and the folder chooser. Rows come from the figures built out of the
 * engine's state, and a tap takes such a row together with the live engine. Several tests tap a
 * row that is out of date on purpose, because the engine's present state has to win over what was
 * drawn. Stored sources and settings are put in place before environment() is called, and the
 * engine is used only after it.
 */
#include "dashboard/DashboardActions.h"

#include "dashboard/settings/SettingsRules.h"
#include "platform/settings/StoredSettings.h"
#include "platform/settings/SettingsKeys.h"
#include "ui/ScreenEnvironmentFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Row = DashboardFigures::SourceRow;

class DashboardActionsTest : public ScreenEnvironmentFixture {
protected:
    // Each call builds new figures, so a row that a test has kept is a snapshot and does not
    // follow later changes.
    DashboardFigures figures() { return DashboardFiguresBuilder().build(*engine); }
};

TEST_F(DashboardActionsTest, PhotosRowTogglesTheEngineAndTheStoredChoiceBackAndForth)
{
    environment();
    // This row is kept for both taps and still says checked at the second one. The second tap
    // turns the library back on, which shows that the switch inverts the engine's state and not
    // the row's.
    const Row photos = figures().sourceRows[0];
    DashboardActions::tapSourceRow(*engine, *settings, photos);
    EXPECT_FALSE(engine->photosLibraryEnabled());
    EXPECT_EQ(settings->boolValue(SettingsKeys::photosLibraryEnabled), false);
    EXPECT_EQ(figures().sourceRows[0].isChecked, false);
    DashboardActions::tapSourceRow(*engine, *settings, photos);
    EXPECT_TRUE(engine->photosLibraryEnabled());
    EXPECT_EQ(settings->boolValue(SettingsKeys::photosLibraryEnabled), true);
}

TEST_F(DashboardActionsTest, SourceRowSwitchesItsSourceAndAGoneSourceChangesNothing)
{
    FolderSource docs = folderSource(makeFolder("Docs"));
    docs.categoryKey = QStringLiteral("doc");
    storeSources({docs});
    environment();
    // Row 1 is the place of the "doc" category, and row 0 is the photo library.
    const Row row = figures().sourceRows[1];
    DashboardActions::tapSourceRow(*engine, *settings, row);
    EXPECT_FALSE(engine->folderSources().at(0).isEnabled);
    EXPECT_EQ(figures().sourceRows[1].isChecked, false);

    // The kept row now names a source that no longer exists. The tap must find nothing to switch
    // and must not fall back to asking for a folder.
    engine->removeFolderSource(engine->folderSources().at(0));
    DashboardActions::tapSourceRow(*engine, *settings, row);
    EXPECT_TRUE(engine->folderSources().isEmpty());
    EXPECT_TRUE(chooser->requests.isEmpty());
}

TEST_F(DashboardActionsTest, SourceNeedingReconnectIsReconnectedNeverSwitched)
{
    const QString lost = makeFolder("Lost");
    // The source starts switched off and its bookmark cannot be resolved, so the engine lists it
    // as needing a reconnect once it is set up.
    FolderSource source = folderSource(lost, false);
    source.categoryKey = QStringLiteral("external");
    access->unresolvable.insert(source.bookmarkData);
    storeSources({source});
    environment();
    // A row drawn before the source lost its folder still reconnects.
    Row row = figures().sourceRows[3];
    row.tap = Row::Tap::toggleSource;
    chooser->answers = {makeFolder("Found")};
    DashboardActions::tapSourceRow(*engine, *settings, row);
    ASSERT_EQ(chooser->requests.size(), 1);
    EXPECT_FALSE(engine->sourcesNeedingReconnect().contains(source.id));
    // Reconnecting replaces the folder and its name but leaves the switch as it was, which is off
    // here. A toggle would have turned it on.
    EXPECT_FALSE(engine->folderSources().at(0).isEnabled);
    EXPECT_EQ(engine->folderSources().at(0).name, "Found");
}

TEST_F(DashboardActionsTest, PlaceholderAddsAFolderOfItsCategoryStartingAtTheSuggestion)
{
    // Has to be set before the environment is made, as it is the start directory expected for
    // external drives.
    volumesRoot = makeFolder("media");
    environment();
    const QString drive = makeFolder("media/Drive");
    chooser->answers = {drive};
    // Row 3 is the external drive's placeholder. The new source must receive that category, or it
    // would not fill this row when the figures are built again.
    DashboardActions::tapSourceRow(*engine, *settings, figures().sourceRows[3]);
    ASSERT_EQ(chooser->requests.size(), 1);
    EXPECT_EQ(chooser->requests[0].startDirectory, volumesRoot);
    ASSERT_EQ(engine->folderSources().size(), 1);
    EXPECT_EQ(engine->folderSources()[0].categoryKey, QStringLiteral("external"));
    const Row row = figures().sourceRows[3];
    EXPECT_FALSE(row.isPlaceholder);
    EXPECT_EQ(row.name, "Drive");
    EXPECT_EQ(row.isChecked, true);

    // A cancelled chooser adds nothing.
    DashboardActions::tapSourceRow(*engine, *settings, figures().sourceRows[2]);
    // The chooser had a single answer and the first tap used it, so this second request counts as
    // cancelled. It is for the Home row and therefore starts in the home directory.
    EXPECT_EQ(chooser->requests.size(), 2);
    EXPECT_EQ(chooser->requests[1].startDirectory, QDir::homePath());
    EXPECT_EQ(engine->folderSources().size(), 1);
}

TEST_F(DashboardActionsTest, SimilarImagesAlwaysOpensDuplicatesOnSimilarPhotos)
{
    // A different criterion is stored first, so that the value checked at the end can only come
    // from the action.
    settings->setString(SettingsKeys::duplicateMatchingCriteria, QStringLiteral("fileName"));
    environment();
    QList<AppTab> tabs;
    DashboardActions::openSimilarImages(*settings, [&](AppTab tab) { tabs.append(tab); });
    EXPECT_EQ(tabs, QList<AppTab>{AppTab::duplicates});
    EXPECT_EQ(settings->stringValue(SettingsKeys::duplicateMatchingCriteria), QStringLiteral("similarPhotos"));
}

TEST_F(DashboardActionsTest, StartSwitchesToPeopleBeforeTheScanBegins)
{
    environment();
    // Connected before the scan is started, so that even a change made during the call is
    // recorded.
    QSignalSpy scanning(engine.get(), &FullLibraryScanViewModel::isScanningChanged);
    // Starts as true so that the test fails if the callback is not called at all.
    bool scanningWhenSwitched = true;
    QList<AppTab> tabs;
    DashboardActions::startScanOnPeople(*engine, [&](AppTab tab) {
        tabs.append(tab);
        // Looks at both the state and the recorded signals, so a scan that had started and already
        // ended would be caught too.
        scanningWhenSwitched = engine->isScanning() || !scanning.isEmpty();
    });
    EXPECT_EQ(tabs, QList<AppTab>{AppTab::people});
    EXPECT_FALSE(scanningWhenSwitched);
    // The signal may have arrived during the call, and waiting catches only later ones, so the
    // recorded signals are looked at first.
    EXPECT_TRUE(!scanning.isEmpty() || scanning.wait(5000));
    // Lets the scan end before the test's engine and folders are torn down.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine->isScanning(); }, 10000));
}

} // namespace
