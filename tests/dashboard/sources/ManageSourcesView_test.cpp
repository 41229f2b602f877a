/*
 * Exercises the sheet that lists the added folders, over a real engine with a fake chooser and a
 * fake presenter. openSheet() starts the engine and then opens the sheet on it, so tests put
 * sources, scan data and chooser answers in place beforehand. Clicks go to the sheet's own
 * buttons, and the checks compare its rows with the engine's folder list and scan data.
 */
#include "dashboard/ManageSourcesView.h"
#include "engine/EngineFixture.h"
#include "ui/FakePresenter.h"
#include "ui/kit/GradientPill.h"
#include "ui/scan/TrashButton.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

class ManageSourcesViewTest : public EngineFixture {
protected:
    void TearDown() override
    {
        // The window owns the sheet, and the sheet refers to the engine, so both go before the
        // fixture tears the engine down.
        window.reset();
        EngineFixture::TearDown();
    }

    // A failed ASSERT leaves only this helper; the calling test carries on after it.
    void openSheet()
    {
        FullLibraryScanViewModel::Collaborators c = collaborators();
        // Set before start() so that alerts raised by the engine end up in requests, where a test
        // can prove there were none.
        c.presenter = presenter;
        start(c);
        window = std::make_unique<QWidget>();
        window->resize(600, 500);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        sheet = new ManageSourcesView(*engine, window.get());
        // open() returns at once, whereas exec() would hold the test in a nested event loop.
        sheet->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    }
    // Engine changes reach the sheet on the next event-loop turn.
    static void settle() { QTest::qWait(0); }
    void clickAdd()
    {
        QTest::mouseClick(sheet->addFolderButton(), Qt::LeftButton);
        settle();
    }

    std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
    std::unique_ptr<QWidget> window;
    // The sheet deletes itself some time after it finishes; the guarded pointer then turns null
    // instead of dangling.
    QPointer<ManageSourcesView> sheet;
};

TEST_F(ManageSourcesViewTest, WithoutFoldersTheSheetSaysSoAndOffersAdding)
{
    openSheet();
    EXPECT_TRUE(sheet->emptyText()->isVisible());
    EXPECT_EQ(sheet->emptyText()->text(), QStringLiteral("No folders added yet."));
    EXPECT_TRUE(sheet->listedNames().isEmpty());
    EXPECT_TRUE(sheet->addFolderButton()->isVisible());
}

TEST_F(ManageSourcesViewTest, RemovingAsksNothingDropsThePhotosAndTheLastOneShowsTheEmptyText)
{
    const QString trips = makeFolder(QStringLiteral("Trips"));
    const QString photo = makeFile(QStringLiteral("Trips/beach.jpg"));
    storeSources({folderSource(trips, false)});
    LibraryScanData data;
    addPhoto(data, fileId(photo), QStringLiteral("Trips"));
    storeScanData(data);
    openSheet();
    // Disabled sources are listed like any other.
    ASSERT_EQ(sheet->listedNames(), QStringList{QStringLiteral("Trips")});
    EXPECT_FALSE(sheet->emptyText()->isVisible());

    QTest::mouseClick(sheet->removeButtons().first(), Qt::LeftButton);
    // The engine drops the folder and its photos within the click, so it is checked before
    // settle(); the rows are checked after it.
    EXPECT_TRUE(engine->folderSources().isEmpty());
    EXPECT_FALSE(engine->scanData().assetInfo.contains(fileId(photo)));
    EXPECT_TRUE(presenter->requests.isEmpty());
    settle();
    EXPECT_TRUE(sheet->listedNames().isEmpty());
    EXPECT_TRUE(sheet->emptyText()->isVisible());
}

// The same folder chosen again is still one row, turned on; a folder of the same name
// elsewhere is a row of its own, and removing the first leaves the other's photos.
TEST_F(ManageSourcesViewTest, AddingAListedFolderAgainKeepsOneRowAndANamesakeGetsItsOwn)
{
    const QString family = makeFolder(QStringLiteral("Family"));
    const QString namesake = makeFolder(QStringLiteral("elsewhere/Family"));
    const QString photo = makeFile(QStringLiteral("elsewhere/Family/kids.jpg"));
    LibraryScanData data;
    // The photo is labelled with the name both folders share, while its id is made from the path
    // in the second one. Removal by name would take it away together with the first folder.
    addPhoto(data, fileId(photo), QStringLiteral("Family"));
    storeScanData(data);
    // Stored disabled, so that being enabled later can only come from choosing the folder again.
    storeSources({folderSource(family, false)});
    chooser->answers = {family, namesake};
    openSheet();
    clickAdd();
    ASSERT_EQ(sheet->listedNames(), QStringList{QStringLiteral("Family")});
    ASSERT_EQ(engine->folderSources().size(), 1);
    EXPECT_TRUE(engine->folderSources().first().isEnabled);

    clickAdd();
    ASSERT_EQ(sheet->listedNames(), (QStringList{QStringLiteral("Family"), QStringLiteral("Family")}));
    // Both rows read the same, so only the id tells which folder is left after the removal.
    const QUuid second = engine->folderSources().at(1).id;
    QTest::mouseClick(sheet->removeButtons().first(), Qt::LeftButton);
    settle();
    EXPECT_EQ(sheet->listedNames(), QStringList{QStringLiteral("Family")});
    ASSERT_EQ(engine->folderSources().size(), 1);
    EXPECT_EQ(engine->folderSources().first().id, second);
    EXPECT_TRUE(engine->scanData().assetInfo.contains(fileId(photo)));
}

TEST_F(ManageSourcesViewTest, ACancelledOrVanishedChoiceLeavesTheListAsItWas)
{
    const QString gone = dir.filePath(QStringLiteral("Gone"));
    // The path is never created, and the fake access is told to refuse it, so the engine has
    // nothing it could add.
    access->unbookmarkable.insert(gone);
    chooser->answers = {std::nullopt, gone};
    openSheet();
    clickAdd();
    clickAdd();
    // The second request shows that a cancelled choice leaves the button working.
    EXPECT_EQ(chooser->requests.size(), 2);
    EXPECT_TRUE(sheet->listedNames().isEmpty());
    EXPECT_TRUE(sheet->emptyText()->isVisible());
    EXPECT_TRUE(sheet->addFolderButton()->isEnabled());
    EXPECT_TRUE(engine->folderSources().isEmpty());
}

TEST_F(ManageSourcesViewTest, DoneIsTheOneReturnPathAndClosesTheSheet)
{
    storeSources({folderSource(makeFolder(QStringLiteral("Trips")))});
    openSheet();
    EXPECT_TRUE(sheet->doneButton()->isDefault());
    // Qt makes push buttons in a dialog auto-default unless told otherwise, and a focused one
    // would then take Return away from Done.
    for (QPushButton* button : sheet->findChildren<QPushButton*>())
        EXPECT_TRUE(button == sheet->doneButton() || (!button->isDefault() && !button->autoDefault()))
            << button->text().toStdString();
    QSignalSpy finished(sheet, &QDialog::finished);
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(engine->folderSources().size(), 1);
    // Deletion follows on a later turn of the event loop, so it is awaited.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
}

} // namespace
