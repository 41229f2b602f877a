/*
 * Opens the source selection sheet over a window and checks that ticks, deletions and added
 * folders reach the engine without waiting for Start, and that Cancel does not undo them.
 * Settings, folders and scan data are stored before startEngine, because a new engine works from
 * what is stored. Rows follow engine changes on a later event-loop turn, so the tests call
 * settle() before they read the rows again. The start callback notes in startCalls whether the
 * sheet was still visible, which shows both how often it ran and when.
 */
#include "ScanControlsFixture.h"

#include "platform/settings/SettingsKeys.h"
#include "services/records/PhotoIdentifier.h"
#include "ui/kit/GradientPill.h"
#include "ui/scan/AddFolderButton.h"
#include "ui/scan/ScanSourceSelectionView.h"
#include "ui/scan/SelectableSourceRow.h"
#include "ui/scan/TrashButton.h"
#include "ui/widgets/PillButton.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString libraryKey = SettingsKeys::photosLibraryEnabled;
// The row shows the library by its own name, not by its stored label.
const QString libraryLabel = PhotoIdentifier::photosLibraryDisplayName.toString();

class ScanSourceSelectionViewTest : public ScanControlsFixture {
protected:
    void SetUp() override
    {
        ScanControlsFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The sheet is a child of this window and goes with it. That has to come before the base
        // teardown, because the sheet was given the engine and the settings by reference.
        window.reset();
        ScanControlsFixture::TearDown();
    }

    ScanSourceSelectionView* openSheet()
    {
        // The callback reads the sheet through the QPointer member, so a sheet already destroyed
        // counts as not visible instead of being a dangling pointer.
        sheet = new ScanSourceSelectionView(*engine, *settings, [this] {
            startCalls.append(sheet ? sheet->isVisible() : false);
        }, window.get());
        sheet->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        return sheet;
    }

    // Engine changes reach the sheet on the next event-loop turn.
    static void settle() { QTest::qWait(0); QCoreApplication::processEvents(); }

    // The order matters to the callers: the library comes first, then the folders in the order
    // they were stored or added.
    QStringList rowNames() const
    {
        QStringList names;
        for (SelectableSourceRow* row : sheet->rows())
            names.append(row->name());
        return names;
    }

    std::unique_ptr<QWidget> window;
    QPointer<ScanSourceSelectionView> sheet;
    // For every start, whether the sheet was still visible then.
    QList<bool> startCalls;
};

TEST_F(ScanSourceSelectionViewTest, NothingTickedShowsTheHintAndBlocksStartUntilASourceIsTicked)
{
    // With the library off and the one folder stored unticked, the sheet opens with nothing
    // selected.
    settings->setBool(libraryKey, false);
    const QString folder = makeFolder(QStringLiteral("Trips"));
    storeSources({folderSource(folder, false)});
    startEngine();
    openSheet();

    EXPECT_TRUE(sheet->hint()->isVisible());
    EXPECT_FALSE(sheet->startButton()->isEnabled());
    // Both ways to start are tried, since the Return key does not pass through the disabled
    // button.
    QTest::keyClick(sheet, Qt::Key_Return);
    QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(startCalls.isEmpty());
    ASSERT_TRUE(sheet && sheet->isVisible());

    // Row 0 is the library, so row 1 is the first folder source.
    QTest::mouseClick(sheet->rows().at(1), Qt::LeftButton);
    settle();
    EXPECT_TRUE(engine->folderSources().first().isEnabled);
    EXPECT_FALSE(sheet->hint()->isVisible());
    EXPECT_TRUE(sheet->startButton()->isEnabled());
    EXPECT_TRUE(sheet->rows().at(1)->isChecked());
}

TEST_F(ScanSourceSelectionViewTest, UntickingTheLibraryIsStoredAtOnceAndOutlivesCancelAndRestart)
{
    startEngine();
    openSheet();
    ASSERT_TRUE(sheet->rows().first()->isChecked());

    QTest::mouseClick(sheet->rows().first(), Qt::LeftButton);
    // There is no settle() before these checks: the click itself must update both the engine and
    // the stored setting.
    EXPECT_FALSE(engine->photosLibraryEnabled());
    EXPECT_EQ(settings->boolValue(libraryKey), std::optional<bool>(false));

    QSignalSpy finished(sheet, &QDialog::finished);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(startCalls.isEmpty());

    // A second engine has to read the value back from the settings, so the first one's memory
    // can't make this pass.
    startEngine();
    EXPECT_FALSE(engine->photosLibraryEnabled());
    openSheet();
    EXPECT_FALSE(sheet->rows().first()->isChecked());
    // No folder is stored in this test, so without the library nothing is left to scan.
    EXPECT_TRUE(sheet->hint()->isVisible());
}

TEST_F(ScanSourceSelectionViewTest, RowsShowCountsAndToggleAndDeleteTheirOwnSource)
{
    const QString trips = makeFolder(QStringLiteral("Trips"));
    const QString work = makeFolder(QStringLiteral("Work"));
    const QString tripPhoto = makeFile(QStringLiteral("Trips/beach.jpg"));
    storeSources({folderSource(trips), folderSource(work, false)});
    LibraryScanData data;
    // The library's photo is filed under the stored label, while the row shows the display name;
    // the count must still find it.
    addPhoto(data, QStringLiteral("photos:one.jpg"), PhotoIdentifier::photosLibrarySourceLabel.toString());
    addPhoto(data, fileId(tripPhoto), QStringLiteral("Trips"));
    storeScanData(data);
    startEngine();
    openSheet();

    EXPECT_EQ(rowNames(), (QStringList{libraryLabel, QStringLiteral("Trips"), QStringLiteral("Work")}));
    EXPECT_EQ(sheet->rows().at(0)->detail(), QStringLiteral("1 photos"));
    EXPECT_EQ(sheet->rows().at(1)->detail(), QStringLiteral("1 items"));
    // Never scanned: its label is not among the shown ones.
    EXPECT_EQ(sheet->rows().at(2)->detail(), QStringLiteral("0 items"));
    // The library can't be removed, so its row has no trash button.
    EXPECT_EQ(sheet->rows().at(0)->deleteButton(), nullptr);

    QTest::mouseClick(sheet->rows().at(2), Qt::LeftButton);
    // The engine's list leaves out the library, so row 2 is folder source 1.
    EXPECT_TRUE(engine->folderSources().at(1).isEnabled);
    settle();
    EXPECT_TRUE(sheet->rows().at(2)->isChecked());

    // The trash takes the click; the row's own toggle does not run.
    QTest::mouseClick(sheet->rows().at(1)->deleteButton(), Qt::LeftButton);
    // Deleting takes effect at once and asks nothing: the source goes together with its scanned
    // photo, and the presenter gets no request.
    ASSERT_EQ(engine->folderSources().size(), 1);
    EXPECT_EQ(engine->folderSources().first().name, QStringLiteral("Work"));
    EXPECT_FALSE(engine->scanData().assetInfo.contains(fileId(tripPhoto)));
    EXPECT_TRUE(presenter->requests.isEmpty());
    settle();
    EXPECT_EQ(rowNames(), (QStringList{libraryLabel, QStringLiteral("Work")}));

    // Cancel does not bring it back.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(engine->folderSources().size(), 1);
}

TEST_F(ScanSourceSelectionViewTest, ReturnClosesTheSheetThenStartsAndEscapeOnlyCloses)
{
    startEngine();
    openSheet();
    QSignalSpy escaped(sheet, &QDialog::finished);
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_EQ(escaped.size(), 1);
    // The signal carries the dialog's result code, which tells a cancelled sheet from an accepted
    // one.
    EXPECT_EQ(escaped.first().first().toInt(), int(QDialog::Rejected));
    EXPECT_TRUE(startCalls.isEmpty());

    openSheet();
    // openSheet made a new sheet, so it needs a spy of its own; the earlier one still watches the
    // first.
    QSignalSpy started(sheet, &QDialog::finished);
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().first().toInt(), int(QDialog::Accepted));
    // Once, and only after the sheet had been asked to close.
    EXPECT_EQ(startCalls, QList<bool>{false});
    // A closed sheet also destroys itself, which may take further turns of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
}

TEST_F(ScanSourceSelectionViewTest, AddFolderAppendsATickedRowAndACancelledOrVanishedChoiceChangesNothing)
{
    const QString family = makeFolder(QStringLiteral("Family"));
    const QString gone = dir.filePath(QStringLiteral("Gone"));
    // The folder is never created, just its path is formed, and saving access to it is set to
    // fail.
    access->unbookmarkable.insert(gone);
    // Answers are used up in order: attempt 0 is cancelled, attempt 1 gets the vanished folder and
    // the third click gets Family.
    chooser->answers = {std::nullopt, gone, family};
    startEngine();
    openSheet();

    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::mouseClick(sheet->addFolderButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(rowNames(), QStringList{libraryLabel}) << "attempt " << attempt;
        // The button is locked while a chooser is up, so a fruitless choice must unlock it again.
        EXPECT_TRUE(sheet->addFolderButton()->isEnabled());
    }
    EXPECT_EQ(engine->statusText(), QStringLiteral("Could not save access to that folder. Try again."));

    QTest::mouseClick(sheet->addFolderButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(rowNames(), (QStringList{libraryLabel, QStringLiteral("Family")}));
    EXPECT_TRUE(sheet->rows().last()->isChecked());
    EXPECT_EQ(chooser->requests.size(), 3);
}

TEST_F(ScanSourceSelectionViewTest, ClosingWhileTheChooserIsUpKeepsTheChosenFolder)
{
    auto held = std::make_shared<HeldFolderChooser>();
    held->answer = makeFolder(QStringLiteral("Family"));
    startEngine(held);
    openSheet();

    QTest::mouseClick(sheet->addFolderButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->addFolderButton()->isEnabled());
    // A second click during the wait must not bring up another chooser, so the count stays at 1.
    QTest::mouseClick(sheet->addFolderButton(), Qt::LeftButton);
    EXPECT_EQ(held->requests, 1);

    // The sheet is destroyed while its folder request is still waiting. The chooser is released
    // only after that, so the answer has to reach the engine without the sheet.
    sheet->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
    held->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->folderSources().size() == 1; }));
    EXPECT_EQ(engine->folderSources().first().name, QStringLiteral("Family"));
}

} // namespace
