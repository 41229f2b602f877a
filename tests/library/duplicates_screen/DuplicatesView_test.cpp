#include "engine/ScanAnalyzer.h"
#include "library/duplicates/DuplicateGroupRow.h"
#include "library/duplicates/DuplicateTile.h"
#include "library/duplicates/DuplicatesView.h"
#include "library/duplicates/PhotoPreviewPanel.h"
#include "library/duplicates/FilledActionButton.h"
#include "platform/ImageFixtures.h"
#include "platform/settings/StoredSettings.h"
#include "ui/ScreenEnvironmentFixture.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/widgets/RowListView.h"
#include "ui/widgets/TapArea.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Finds no faces: these scans only need to run.
class FacelessAnalyzer final : public ScanAnalyzer {
public:
    ImageAnalysis analyze(const QImage&, const CancellationToken&) const override { return {}; }
};

using Criteria = FullLibraryScanViewModel::DuplicateMatchingCriteria;

// Source "p" holds one group of `count` same-looking photos (a.jpg first: most pixels) and,
// by size, one pair; the view is shown at the window's size. open() returns once the engine
// has grouped the photos for the screen; make() returns at once.
class DuplicatesViewTest : public ScreenEnvironmentFixture {
protected:
    void TearDown() override
    {
        view.reset();
        ScreenEnvironmentFixture::TearDown();
    }

    DuplicatesView& open(int count, std::optional<bool> autoMark = std::nullopt, const QString& stored = {})
    {
        make(count, autoMark, stored);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isWaitingForGroups(); }, 5000));
        return *view;
    }

    DuplicatesView& make(int count, std::optional<bool> autoMark = std::nullopt, const QString& stored = {})
    {
        storeSources({folderSource(dir.filePath(QStringLiteral("p")))});
        LibraryScanData data;
        for (int i = 0; i < count; ++i) {
            const QString path = makeFile(QStringLiteral("p/%1.jpg").arg(QChar(u'a' + i)));
            if (i == 0 && firstIsPicture) {
                EXPECT_TRUE(ImageFixtures::write(path, ImageFixtures::pattern(QSize(80, 60))));
            } else {
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(QByteArray(1000, char('a' + i)));
            }
            photos << fileId(path);
            addPhoto(data, photos.last(), QStringLiteral("p"));
            ScannedAssetInfo& info = data.assetInfo[photos.last()];
            recordFileFacts(info, path);
            info.perceptualHash = 0xF0F0;
            info.pixelCount = 1000 - i;
            info.fileSizeBytes = 1000;
        }
        storeScanData(data);
        if (autoMark)
            StoredSettings::setDefaultKeepBestAutomatically(*settings, *autoMark);
        if (!stored.isEmpty())
            StoredSettings::setDuplicateMatchingCriteria(*settings, stored);
        view = std::make_unique<DuplicatesView>(environment());
        view->resize(900, 560);
        view->show();
        return *view;
    }

    QList<DuplicateGroupRow*> rows() const
    {
        QList<DuplicateGroupRow*> shown;
        const auto range = view->list()->visibleRows();
        for (int r = range.first; r < range.end; ++r) {
            if (auto* row = qobject_cast<DuplicateGroupRow*>(view->list()->rowWidget(r)))
                shown << row;
        }
        return shown;
    }
    QList<DuplicateTile*> tiles() const
    {
        QList<DuplicateTile*> all;
        for (DuplicateGroupRow* row : rows())
            all << row->visibleTiles();
        return all;
    }
    DuplicateGroupRow* header() const { return rows().value(0); }

    // Writes a.jpg as a real picture; the other files hold bytes no decoder reads.
    bool firstIsPicture = false;
    QStringList photos;
    std::unique_ptr<DuplicatesView> view;
};

TEST_F(DuplicatesViewTest, AnUnknownStoredCriterionShowsSimilarPhotosAndKeepsTheText)
{
    DuplicatesView& v = open(3, true, QStringLiteral("bySize"));
    EXPECT_EQ(v.criteria(), Criteria::similarPhotos);
    EXPECT_EQ(v.matchByButton()->text(), QStringLiteral("Match by: Similar Photos"));
    ASSERT_EQ(v.groups().size(), 1);
    EXPECT_EQ(StoredSettings::duplicateMatchingCriteria(*settings), QStringLiteral("bySize"));

    v.chooseCriteria(Criteria::fileSize);
    EXPECT_EQ(StoredSettings::duplicateMatchingCriteria(*settings), QStringLiteral("fileSize"));
    EXPECT_EQ(v.matchByButton()->text(), QStringLiteral("Match by: File Size"));
}

// Grouping a large library takes long: the screen asks the engine for groups it has not
// cached, says it is looking meanwhile, and shows them once they land.
TEST_F(DuplicatesViewTest, GroupsNotYetMadeAreMadeOffTheGuiThreadWhileTheScreenSaysItIsLooking)
{
    DuplicatesView& v = make(3, true);
    // Built without the groups: a grouping this small may already be done on its worker, but
    // the screen takes its result in a later turn.
    EXPECT_TRUE(v.isWaitingForGroups());
    EXPECT_TRUE(v.groups().isEmpty());
    EXPECT_TRUE(v.groupingBlock()->isVisible());
    EXPECT_FALSE(v.list()->isVisible());
    EXPECT_FALSE(v.emptyLabel()->isVisible());
    EXPECT_EQ(v.removeButton()->text(), QStringLiteral("Select photos to remove"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.isWaitingForGroups(); }, 5000));
    ASSERT_EQ(v.groups().size(), 1);
    EXPECT_EQ(v.groups()[0].identifiers, photos);
    EXPECT_TRUE(v.list()->isVisible());
    EXPECT_FALSE(v.groupingBlock()->isVisible());
    EXPECT_EQ(v.markedIdentifiers(), QSet<QString>({photos[1], photos[2]}));

    // Another criterion never shows the old one's groups while its own are made.
    v.chooseCriteria(Criteria::fileName);
    EXPECT_TRUE(v.isWaitingForGroups());
    EXPECT_TRUE(v.groups().isEmpty());
    EXPECT_TRUE(v.groupingBlock()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.isWaitingForGroups(); }, 5000));
    EXPECT_TRUE(v.groups().isEmpty());
    EXPECT_TRUE(v.emptyLabel()->isVisible());
    EXPECT_EQ(v.emptyLabel()->text(), QStringLiteral("No duplicates found — your library looks clean."));
}

// Hand marks of another criterion count while their group holds the photo: the screen waits
// for that criterion's groups too rather than making them itself.
TEST_F(DuplicatesViewTest, HandMarksOfAnotherCriterionWaitForItsGroups)
{
    DuplicatesView& v = open(3, false);
    v.setMark(photos[2], true, v.groups()[0].id);
    v.chooseCriteria(Criteria::fileSize);
    EXPECT_TRUE(v.isWaitingForGroups());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.isWaitingForGroups(); }, 5000));
    EXPECT_TRUE(v.groups().isEmpty());
    EXPECT_EQ(v.markedIdentifiers(), QSet<QString>{photos[2]});
}

// A change of the data does not blank the list: the groups shown stay until their
// successors land.
TEST_F(DuplicatesViewTest, NewDataKeepsTheShownGroupsUntilTheirSuccessorsLand)
{
    DuplicatesView& v = open(3, true);
    QList<qsizetype> shownWhileWaiting;
    QObject::connect(&v, &DuplicatesView::refreshed, &v, [&] {
        if (v.isWaitingForGroups())
            shownWhileWaiting << v.groups().value(0).identifiers.size();
    });
    engine->removeAssets({photos[0]});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return v.groups().value(0).identifiers == QStringList{photos[1], photos[2]}; }, 5000));
    EXPECT_FALSE(v.isWaitingForGroups());
    ASSERT_FALSE(shownWhileWaiting.isEmpty());
    EXPECT_EQ(shownWhileWaiting.first(), 3);
    EXPECT_FALSE(v.groupingBlock()->isVisible());
    EXPECT_EQ(v.markedIdentifiers(), QSet<QString>{photos[2]});
}

TEST_F(DuplicatesViewTest, EmptyListSaysWhetherAScanIsNeeded)
{
    DuplicatesView& v = open(1);
    EXPECT_TRUE(v.groups().isEmpty());
    EXPECT_EQ(v.emptyLabel()->text(), QStringLiteral("No duplicates found — your library looks clean."));
    EXPECT_TRUE(v.list()->isHidden());
    engine->removeAssets(QSet<QString>(photos.begin(), photos.end()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.emptyLabel()->text() == "Run a scan from the Dashboard first."; }, 5000));
}

TEST_F(DuplicatesViewTest, DataChangesDuringAScanRefreshOnceItEnds)
{
    DuplicatesView& v = open(3, true);
    // The scan waits on one photo-library picture until the test lets it go.
    photoLibrary->add(QStringLiteral("held.jpg"));
    photoLibrary->holdImageRequests = true;
    engine->setScanEnvironment({[] { return std::make_shared<FacelessAnalyzer>(); }, 2});
    engine->startScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->isScanning() && photoLibrary->heldCount() > 0; }, 5000));

    engine->removeAssets({photos[2]});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(v.groups().size(), 1);
    EXPECT_EQ(v.groups()[0].identifiers.size(), 3);

    photoLibrary->releaseOldestHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->isScanning(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.groups().value(0).identifiers.size() == 2; }, 5000));
}

TEST_F(DuplicatesViewTest, AutoMarkTakesHiddenPhotosAndATileClickOnlyPreviews)
{
    DuplicatesView& v = open(12, true);
    EXPECT_EQ(v.markedIdentifiers().size(), 11);
    EXPECT_EQ(v.removeButton()->text(), QStringLiteral("Remove 11 Photo(s) — 11 KB"));
    ASSERT_NE(header(), nullptr);
    EXPECT_EQ(header()->countText(), QStringLiteral("12 photos in this group"));
    EXPECT_EQ(header()->expandText(), QStringLiteral("Show All"));
    EXPECT_EQ(header()->selectAllBox(), nullptr);
    ASSERT_EQ(tiles().size(), 8);
    EXPECT_TRUE(tiles()[0]->state().isBest);
    EXPECT_FALSE(tiles()[0]->state().isMarkedForRemoval);
    EXPECT_TRUE(tiles()[7]->state().isMarkedForRemoval);

    QTest::mouseClick(tiles()[3], Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(v.previewIdentifier(), std::optional<QString>(photos[3]));
    EXPECT_EQ(v.markedIdentifiers().size(), 11);
    EXPECT_TRUE(tiles()[3]->state().isPreviewed);
    EXPECT_EQ(v.previewPanel()->revealButton()->text(), QStringLiteral("Show in File Manager"));

    QTest::mouseClick(header()->expandButton(), Qt::LeftButton);
    EXPECT_EQ(tiles().size(), 12);
    EXPECT_EQ(header()->expandText(), QStringLiteral("Show Less"));
}

TEST_F(DuplicatesViewTest, PicturesLandInTilesAndPreviewAndAnotherPreviewDropsTheOldAtOnce)
{
    firstIsPicture = true;
    DuplicatesView& v = open(3, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tiles().value(0) && tiles()[0]->hasImage(); }, 5000));

    v.preview(photos[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.previewPanel()->hasImage(); }, 5000));
    // The name and buttons sit 12 points below the 140-point picture, not against it.
    EXPECT_EQ(v.previewPanel()->viewButton()->parentWidget()->y(), 152);
    v.preview(photos[1]);
    EXPECT_FALSE(v.previewPanel()->hasImage());
    v.preview(photos[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.previewPanel()->hasImage(); }, 5000));
    EXPECT_FALSE(tiles()[1]->hasImage());
}

TEST_F(DuplicatesViewTest, HandMarksToggleSelectAllAndRevealMarksNothing)
{
    DuplicatesView& v = open(9, false);
    EXPECT_EQ(v.removeButton()->text(), QStringLiteral("Select photos to remove"));
    v.removeMarkedTapped();
    EXPECT_TRUE(presenter->requests.isEmpty());

    QTest::mouseClick(tiles()[2], Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(v.markedIdentifiers(), QSet<QString>{photos[2]});
    EXPECT_EQ(v.previewIdentifier(), std::optional<QString>(photos[2]));
    QTest::mouseClick(tiles()[2], Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(v.markedIdentifiers().isEmpty());
    EXPECT_EQ(v.previewIdentifier(), std::optional<QString>(photos[2]));

    QTest::mouseClick(tiles()[5]->revealButton(), Qt::LeftButton);
    EXPECT_EQ(desktop->revealed, QStringList(photos[5].mid(5)));
    EXPECT_TRUE(v.markedIdentifiers().isEmpty());
    EXPECT_EQ(v.previewIdentifier(), std::optional<QString>(photos[2]));

    // Collapsed: select-all marks photos 2 to 8 and the box shows all marked.
    ASSERT_NE(header()->selectAllBox(), nullptr);
    QTest::mouseClick(header()->selectAllBox(), Qt::LeftButton);
    EXPECT_EQ(v.markedIdentifiers().size(), 7);
    EXPECT_FALSE(v.markedIdentifiers().contains(photos[8]));
    EXPECT_EQ(v.removeButton()->text(), QStringLiteral("Remove 7 Photo(s) — 7 KB"));
}

TEST_F(DuplicatesViewTest, RenamesCarryMarksAndThePreview)
{
    DuplicatesView& v = open(3, false);
    v.setMark(photos[1], true, v.groups()[0].id);
    v.preview(photos[1]);
    const auto renamed = engine->renamePhoto(photos[1], QStringLiteral("renamed.jpg"));
    ASSERT_TRUE(std::holds_alternative<QString>(renamed));
    const QString newId = std::get<QString>(renamed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.markedIdentifiers() == QSet<QString>{newId}; }, 5000));
    EXPECT_EQ(v.previewIdentifier(), std::optional<QString>(newId));
    EXPECT_EQ(v.previewPanel()->identifier(), std::optional<QString>(newId));
}

// The preview holds its photo while the photo is in the data: a criterion under which it is
// no duplicate keeps it, and switching back shows it in its group. Once a removal has put it
// in the Trash it goes, as "View & Edit" would open a file that is not there.
TEST_F(DuplicatesViewTest, ThePreviewGoesOnlyWhenItsPhotoLeavesTheData)
{
    DuplicatesView& v = open(3, true);
    v.preview(photos[1]);
    ASSERT_EQ(v.previewPanel()->identifier(), std::optional<QString>(photos[1]));
    v.chooseCriteria(Criteria::fileName);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.isWaitingForGroups(); }, 5000));
    EXPECT_TRUE(v.groups().isEmpty());
    EXPECT_EQ(v.previewIdentifier(), std::optional<QString>(photos[1]));
    EXPECT_EQ(v.previewPanel()->identifier(), std::optional<QString>(photos[1]));
    EXPECT_TRUE(v.previewPanel()->viewButton()->isVisible());

    v.chooseCriteria(Criteria::similarPhotos);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.isWaitingForGroups(); }, 5000));
    EXPECT_EQ(v.previewIdentifier(), std::optional<QString>(photos[1]));
    ASSERT_FALSE(tiles().isEmpty());
    EXPECT_TRUE(tiles()[1]->state().isPreviewed);

    presenter->answer = [](const AlertRequest& request) { return request.destructiveButton >= 0 ? 1 : 0; };
    v.removeMarkedTapped();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.isRemoving(); }, 5000));
    ASSERT_FALSE(QFile::exists(photos[1].mid(5)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !v.previewIdentifier(); }, 5000));
    EXPECT_EQ(v.previewPanel()->identifier(), std::nullopt);
    EXPECT_FALSE(v.previewPanel()->viewButton()->isVisible());
}

// A marked photo deleted by hand leaves the data and the groups when the removal meets it,
// so the next removal does not meet it again.
TEST_F(DuplicatesViewTest, AMarkedPhotoAlreadyGoneLeavesTheGroups)
{
    DuplicatesView& v = open(3, false);
    v.setMark(photos[2], true, v.groups()[0].id);
    ASSERT_TRUE(QFile::remove(photos[2].mid(5)));
    presenter->answer = [](const AlertRequest& request) { return request.destructiveButton >= 0 ? 1 : 0; };

    v.removeMarkedTapped();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.isRemoving(); }, 5000));
    ASSERT_EQ(presenter->requests.size(), 2);
    EXPECT_EQ(presenter->requests[1].message.toStdString(),
              "Removed 0 of 1 photo(s). 1 photo(s) were already gone (deleted or moved outside Trelvane) and were "
              "removed from Trelvane too.");
    EXPECT_FALSE(engine->scanData().assetInfo.contains(photos[2]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.isWaitingForGroups() && v.groups().size() == 1; }, 5000));
    EXPECT_EQ(v.groups()[0].identifiers, (QStringList{photos[0], photos[1]}));
    EXPECT_TRUE(v.markedIdentifiers().isEmpty());
}

TEST_F(DuplicatesViewTest, ConfirmedRemovalTrashesKeepsTheLastRealCopyAndReports)
{
    DuplicatesView& v = open(3, true);
    // c.jpg becomes a link to a.jpg, so removing it would leave nothing of the photo behind
    // if a.jpg were marked too; here a.jpg stays, so only the real copy b.jpg may go.
    const QString aPath = photos[0].mid(5);
    const QString cPath = photos[2].mid(5);
    ASSERT_TRUE(QFile::remove(cPath));
    ASSERT_TRUE(QFile::link(aPath, cPath));
    presenter->answer = [](const AlertRequest& request) { return request.destructiveButton >= 0 ? 1 : 0; };

    v.removeMarkedTapped();
    ASSERT_GE(presenter->requests.size(), 1);
    EXPECT_EQ(presenter->requests[0].title, QStringLiteral("Remove 2 photo(s)?"));
    EXPECT_EQ(presenter->requests[0].defaultButton, 0);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !v.isRemoving(); }, 5000));
    EXPECT_TRUE(v.progressBlock()->isHidden());
    EXPECT_FALSE(QFile::exists(photos[1].mid(5)));
    EXPECT_TRUE(QFileInfo(cPath).isSymLink());
    EXPECT_TRUE(QFile::exists(aPath));
    ASSERT_EQ(presenter->requests.size(), 2);
    EXPECT_EQ(presenter->requests[1].title, QStringLiteral("Some photos weren't removed"));
    EXPECT_EQ(presenter->requests[1].message.toStdString(),
              "Removed 1 of 2 photo(s). 1 photo(s) couldn't be removed and were kept: removing them would leave no copy "
              "on disk.");
}

// With every member marked by hand no copy would be left: the whole group stays, and the
// report says why rather than blaming the Trash.
TEST_F(DuplicatesViewTest, AWholeGroupMarkedByHandIsKeptAndTheReportSaysWhy)
{
    DuplicatesView& v = open(3, false);
    const QString group = v.groups()[0].id;
    for (const QString& photo : photos)
        v.setMark(photo, true, group);
    ASSERT_EQ(v.markedIdentifiers().size(), 3);
    presenter->answer = [](const AlertRequest& request) { return request.destructiveButton >= 0 ? 1 : 0; };

    v.removeMarkedTapped();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !v.isRemoving(); }, 5000));
    for (const QString& photo : photos)
        EXPECT_TRUE(QFile::exists(photo.mid(5))) << photo.toStdString();
    EXPECT_TRUE(desktop->trashRequests.isEmpty());
    ASSERT_EQ(presenter->requests.size(), 2);
    EXPECT_EQ(presenter->requests[1].title, QStringLiteral("Some photos weren't removed"));
    EXPECT_EQ(presenter->requests[1].message.toStdString(),
              "Removed 0 of 3 photo(s). 3 photo(s) couldn't be removed and were kept: removing them would leave no copy "
              "on disk.");
    EXPECT_TRUE(v.markedIdentifiers().isEmpty());
}

TEST_F(DuplicatesViewTest, ClosingTheScreenMidRemovalStillRemoves)
{
    DuplicatesView& v = open(2, true);
    presenter->answer = [](const AlertRequest& request) { return request.destructiveButton >= 0 ? 1 : 0; };
    ASSERT_EQ(v.markedIdentifiers(), QSet<QString>{photos[1]});
    v.removeMarkedTapped();
    ASSERT_EQ(presenter->requests.size(), 1);
    // Closed at once: the removal, which may still be running, goes on without the screen.
    view.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine->scanData().assetInfo.contains(photos[1]); }, 5000));
    EXPECT_FALSE(QFile::exists(photos[1].mid(5)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine->isDeleteInFlight(); }, 5000));
    // After the moves the engine regroups the single photo left on a worker; that must end
    // before the test does, or its suspended work outlives the program.
    QTest::qWait(50);
}

} // namespace
