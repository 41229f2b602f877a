/*
 * Drives the photo viewer, alone or inside its sheet, with synthetic keys and clicks, then reads
 * back the current photo, counter, info panel, strip and drawn pixels. Tests of the bare view
 * build it in a window that the fixture owns; the others open a PhotoDetailSheet over a local
 * parent widget. Loads finish later than the calls that start them, so pictures are waited for,
 * while navigation and rename results are checked at once. Where load order matters, the fake
 * library holds its image requests until the test releases them. Clicks sent through the platform
 * window share one growing clock, because their timestamps decide what counts as a double click.
 */
#include "ViewerFixture.h"

#include "ui/kit/GradientPill.h"
#include "viewer/PanelActionButton.h"
#include "viewer/PhotoDetailSheet.h"
#include "viewer/PhotoInfoPanel.h"
#include "viewer/PhotoViewerView.h"
#include "viewer/RenameEditor.h"
#include "viewer/SymbolButton.h"
#include "viewer/ViewerPictureArea.h"
#include "viewer/ViewerThumbnailStrip.h"

#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>

using PhotoInfoTexts::Action;

namespace {

class PhotoViewerViewTest : public ViewerFixture {
protected:
    // Builds a viewer in a fresh, active window. The window owns the viewer, so the returned
    // pointer dies with it, at the latest when the next call replaces m_window. Without onDelete
    // the viewer gets an empty delete action.
    PhotoViewerView* viewer(const QStringList& identifiers, const QString& initial,
                            PhotoViewerView::DeleteAction onDelete = {})
    {
        m_window = std::make_unique<QWidget>();
        auto* made = new PhotoViewerView(env(), identifiers, initial, {}, std::move(onDelete), m_window.get());
        // No layout joins the two widgets here, so the view and its window are sized separately.
        made->resize(1000, 560);
        m_window->resize(1000, 560);
        activate(m_window.get());
        // Focus comes after activation, since a widget holds keyboard focus only in the active
        // window.
        made->setFocus();
        return made;
    }

    static bool waitForPicture(PhotoViewerView* view, const QString& identifier)
    {
        // Both halves are needed: an image alone does not tell which photo the viewer is on. Gives
        // up with false after ten seconds.
        return QTest::qWaitFor([&] { return view->pictureArea()->image() && view->current() == identifier; }, 10000);
    }

    static QStringList stripIdentifiers(PhotoViewerView* view)
    {
        QStringList result;
        for (ViewerThumbnail* cell : view->strip()->cells())
            result << cell->identifier();
        return result;
    }

    std::unique_ptr<QWidget> m_window;
};

// A click as the window system delivers it: a press and a release through `topLevel`'s
// platform window at the screen point `global`. Qt itself makes two such clicks close in
// time and place into a double click, whichever windows they land in.
void systemClick(QWidget* topLevel, QPoint global, int& timestamp)
{
    // A widget has a platform window only once it has been created natively, so topLevel must be
    // shown first. The assertion leaves this helper alone; the calling test runs on.
    QWindow* window = topLevel->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF local = window->mapFromGlobal(global);
    // The button state describes the moment after the event: left is down for the press and
    // nothing is down for the release. Each event advances the caller's clock by one millisecond,
    // so two calls in a row fall well within the double click interval.
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {},
                        timestamp++);
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {},
                        timestamp++);
}

// Well after anything QTest has sent, so no click of another test pairs with ours.
int systemClickTime = 50'000'000;

// Runs `seen` for every event of one object, before the object gets it.
class EventWatch : public QObject {
public:
    // The callback is stored before the filter is installed, so it is ready for the first event.
    // Qt drops the filter when either object is destroyed.
    EventWatch(QObject* watched, std::function<void(QEvent*)> seen) : m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_seen(event);
        // False lets the event travel on, so watching does not change what the object does.
        return false;
    }

private:
    std::function<void(QEvent*)> m_seen;
};

} // namespace

// The outside photo goes in front of the three listed ones, which gives four items and "1 / 4". It
// measures 64 by 48 and the listed ones 8 by 8, so the step to the next photo also shows that the
// sheet keeps its size whatever the picture's.
TEST_F(PhotoViewerViewTest, SheetOpensOnAPhotoMissingFromItsListAsNumberOne)
{
    QWidget parent;
    parent.show();
    const QStringList list = photoFiles(3);
    const QString outside = photoFile("outside.jpg");
    auto* sheet = new PhotoDetailSheet(env(), PhotoDetailTarget{outside, list}, &parent);
    sheet->open();
    EXPECT_EQ(sheet->size(), QSize(1000, 560));
    EXPECT_EQ(sheet->viewer()->counter()->text(), "1 / 4");
    EXPECT_EQ(sheet->viewer()->state().items(), QStringList{outside} + list);
    // No delete action was passed, so the panel has no such button.
    EXPECT_EQ(sheet->viewer()->infoPanel()->button(Action::deletePhoto), nullptr);
    EXPECT_TRUE(waitForPicture(sheet->viewer(), outside));
    sheet->viewer()->showNext();
    EXPECT_EQ(sheet->size(), QSize(1000, 560));
}

TEST_F(PhotoViewerViewTest, CloseButtonAndEscapeDismissTheSheet)
{
    QWidget parent;
    parent.show();
    const QStringList list = photoFiles(2);
    for (const bool escape : {false, true}) {
        // The sheet deletes itself after closing; the QPointer turns null then, where a plain
        // pointer would dangle.
        QPointer<PhotoDetailSheet> sheet = new PhotoDetailSheet(env(), list.first(), list, &parent);
        QSignalSpy finished(sheet.data(), &QDialog::finished);
        sheet->open();
        if (escape)
            QTest::keyClick(sheet->viewer(), Qt::Key_Escape);
        else
            QTest::mouseClick(sheet->findChild<QAbstractButton*>("closeButton"), Qt::LeftButton);
        // The signal has arrived by the time the input call returns, but the deletion comes later
        // and has to be waited for.
        EXPECT_EQ(finished.size(), 1) << escape;
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 5000)) << escape;
    }
}

// Starts on the first of three photos, tries to step before it, walks to the last and tries to
// step past it. Both ends hold, so the list does not wrap around.
TEST_F(PhotoViewerViewTest, ArrowKeysAndButtonsStepWithinTheListOnly)
{
    const QStringList list = photoFiles(3);
    auto* view = viewer(list, list.first());
    EXPECT_FALSE(view->previousButton()->isEnabled());
    EXPECT_EQ(view->previousButton()->look().opacity, 0.35);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(view->current(), list[0]);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->current(), list[1]);
    QTest::mouseClick(view->nextButton(), Qt::LeftButton);
    EXPECT_EQ(view->current(), list[2]);
    EXPECT_FALSE(view->nextButton()->isEnabled());
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->current(), list[2]);
    EXPECT_EQ(view->counter()->text(), "3 / 3");
    EXPECT_EQ(view->infoPanel()->identifier(), list[2]);
}

TEST_F(PhotoViewerViewTest, ArrowKeysInTheRenameFieldMoveTheCaret)
{
    const QStringList list = photoFiles(3);
    // The middle photo has a neighbour on both sides, so an arrow key that leaked to the viewer in
    // either direction would change the photo.
    auto* view = viewer(list, list[1]);
    view->infoPanel()->beginRename();
    QLineEdit* field = view->infoPanel()->renameEditor()->field();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    // From 2 the caret goes to 1, back to 2 and on to 3. Ending on a different position than it
    // started from proves that the keys reached the field.
    field->setCursorPosition(2);
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Right);
    EXPECT_EQ(view->current(), list[1]);
    EXPECT_EQ(field->cursorPosition(), 3);
    EXPECT_TRUE(view->infoPanel()->isRenaming());
}

TEST_F(PhotoViewerViewTest, ReturnRenamesOnceAndTheViewerFollowsTheNewName)
{
    QWidget parent;
    parent.show();
    const QStringList list = photoFiles(3);
    auto* sheet = new PhotoDetailSheet(env(), list[1], list, &parent);
    sheet->open();
    PhotoViewerView* view = sheet->viewer();
    QSignalSpy renamed(&env().engine, &FullLibraryScanViewModel::photoRenamed);
    view->infoPanel()->beginRename();
    QLineEdit* field = view->infoPanel()->renameEditor()->field();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    // Typed without an extension; the file is still expected as holiday.jpg.
    field->setText("holiday");
    QTest::keyClick(field, Qt::Key_Return);

    // Checked without waiting: the rename is complete when the key click returns. A count of one
    // also rules out a second rename from the same Return.
    ASSERT_EQ(renamed.size(), 1);
    const QString renamedId = fileId(dir.filePath("photos/holiday.jpg"));
    EXPECT_TRUE(QFileInfo::exists(PhotoIdentifier::rest(renamedId)));
    EXPECT_FALSE(view->infoPanel()->isRenaming());
    EXPECT_EQ(view->infoPanel()->renameError(), std::nullopt);
    EXPECT_EQ(view->current(), renamedId);
    EXPECT_EQ(view->infoPanel()->identifier(), renamedId);
    // The new identifier takes the old one's place in the middle, which keeps the counter at "2 /
    // 3".
    EXPECT_EQ(view->state().items(), (QStringList{list[0], renamedId, list[2]}));
    EXPECT_EQ(view->counter()->text(), "2 / 3");
    EXPECT_TRUE(stripIdentifiers(view).contains(renamedId));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(waitForPicture(view, renamedId));
}

TEST_F(PhotoViewerViewTest, EscapeInTheRenameFieldEndsOnlyTheRename)
{
    QWidget parent;
    parent.show();
    const QStringList list = photoFiles(2);
    QPointer<PhotoDetailSheet> sheet = new PhotoDetailSheet(env(), list[0], list, &parent);
    QSignalSpy finished(sheet.data(), &QDialog::finished);
    QSignalSpy renamed(&env().engine, &FullLibraryScanViewModel::photoRenamed);
    sheet->open();
    PhotoInfoPanel* panel = sheet->viewer()->infoPanel();
    panel->beginRename();
    QLineEdit* field = panel->renameEditor()->field();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    // The text differs from the current name, so an Escape that committed it would show up as a
    // photoRenamed signal.
    field->setText("holiday");
    QTest::keyClick(field, Qt::Key_Escape);

    EXPECT_FALSE(panel->isRenaming());
    EXPECT_EQ(finished.size(), 0);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(renamed.size(), 0);
    EXPECT_EQ(panel->identifier(), list[0]);

    // Outside the field Escape closes the viewer again.
    QTest::keyClick(sheet->viewer(), Qt::Key_Escape);
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(PhotoViewerViewTest, ANewListKeepsTheNeighbourAndIgnoresEmptyLists)
{
    const QStringList list = photoFiles(5);
    auto* view = viewer(list, list[2]);
    // The current photo, list[2], is left out. The one after it moves into position 2 and becomes
    // current, hence "3 / 4".
    view->setIdentifiers({list[0], list[1], list[3], list[4]});
    EXPECT_EQ(view->current(), list[3]);
    EXPECT_EQ(view->infoPanel()->identifier(), list[3]);
    EXPECT_EQ(view->counter()->text(), "3 / 4");
    // An empty list leaves the viewer on the photo it had.
    view->setIdentifiers({});
    EXPECT_EQ(view->current(), list[3]);
    EXPECT_TRUE(waitForPicture(view, list[3]));
}

TEST_F(PhotoViewerViewTest, DeleteGivesTheOwnerTheCurrentPhoto)
{
    const QStringList list = photoFiles(2);
    QStringList asked;
    auto* view = viewer(list, list[0], [&](const QString& id) { asked << id; });
    // Stepping first makes the current photo differ from the initial one, so a handler given the
    // initial identifier would fail the check.
    view->showNext();
    QTest::mouseClick(view->infoPanel()->button(Action::deletePhoto), Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{list[1]});
}

TEST_F(PhotoViewerViewTest, StripHoldsAtMostSevenCellsAroundTheCurrentPhoto)
{
    QStringList list;
    for (int i = 0; i < 20; ++i)
        list << QStringLiteral("file:/nowhere/%1.jpg").arg(i);
    auto* view = viewer(list, list[9]);
    // Three neighbours on each side of photo 9 give photos 6 to 12. The cell at position 1 is
    // therefore photo 7, and clicking it recentres the strip on 4 to 10.
    EXPECT_EQ(stripIdentifiers(view), list.mid(6, 7));
    QTest::mouseClick(view->strip()->cells().at(1), Qt::LeftButton);
    EXPECT_EQ(view->current(), list[7]);
    // Cells dropped with deleteLater remain children until this event runs; without it the count
    // below could include them.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stripIdentifiers(view), list.mid(4, 7));
    EXPECT_EQ(view->strip()->findChildren<ViewerThumbnail*>().size(), 7);
}

TEST_F(PhotoViewerViewTest, APictureThatCannotLoadShowsASymbolNotASpinner)
{
    // Only the identifier is made and no file is written, so the load has to fail.
    const QString missing = fileId(dir.filePath("missing.jpg"));
    auto* view = viewer({missing}, missing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->pictureArea()->isLoading(); }, 10000));
    EXPECT_FALSE(view->pictureArea()->image().has_value());
    EXPECT_TRUE(view->pictureArea()->showsMissingSymbol());
    EXPECT_EQ(view->counter()->text(), "1 / 1");
}

TEST_F(PhotoViewerViewTest, ALatePictureNeverLandsOnAnotherPhoto)
{
    // Requests now wait in the library until released, which lets the step to B happen while A's
    // is still open.
    photoLibrary->holdImageRequests = true;
    photoLibrary->add("A", {}, ImageFixtures::pattern({30, 20}));
    photoLibrary->add("B", {}, ImageFixtures::pattern({20, 30}));
    auto* view = viewer({"photos:A", "photos:B"}, "photos:A");
    QSignalSpy applied(view, &PhotoViewerView::pictureApplied);
    // A's request must have reached the library before the step; otherwise no late answer would
    // exist to test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return photoLibrary->heldCount() >= 1; }, 5000));
    view->showNext();
    // A's request is already with the library; it still answers, after the step.
    while (photoLibrary->releaseOldestHeld())
        QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // B's request may arrive only after the loop above has emptied the queue, and holding
            // is still on, so each poll releases whatever has come in.
            while (photoLibrary->releaseOldestHeld()) {
            }
            return view->pictureArea()->image().has_value();
        },
        10000));
    for (const auto& call : applied)
        EXPECT_EQ(call.at(0).toString(), "photos:B");
    // B is the upright one (A lies on its side).
    EXPECT_LT(view->pictureArea()->image()->width(), view->pictureArea()->image()->height());
    // The loop over the applied pictures would pass with no entries at all; this shows that it had
    // something to check.
    EXPECT_FALSE(applied.isEmpty());
}

TEST_F(PhotoViewerViewTest, TheMainPictureLoadsAndIsDrawnBeforeTheStrip)
{
    photoLibrary->holdImageRequests = true;
    QStringList list;
    for (const char* id : {"A", "B", "C"}) {
        photoLibrary->add(id);
        list << QStringLiteral("photos:") + id;
    }
    auto* view = viewer(list, "photos:B");
    // The strip's loads would share the machine with the picture's first paint.
    std::optional<QStringList> askedWhenFirstDrawn;
    // The watch runs before the area handles the paint, so the copied request list shows what had
    // been asked for up to the first paint that has an image.
    EventWatch paints(view->pictureArea(), [&](QEvent* event) {
        if (event->type() == QEvent::Paint && view->pictureArea()->image() && !askedWhenFirstDrawn)
            askedWhenFirstDrawn = photoLibrary->imageRequests;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return photoLibrary->heldCount() >= 1; }, 5000));
    // Gives a strip load that started too early the chance to show up before the check.
    QApplication::processEvents();
    EXPECT_EQ(photoLibrary->imageRequests, QStringList{"B"});
    photoLibrary->releaseOldestHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return askedWhenFirstDrawn.has_value(); }, 5000));
    EXPECT_EQ(*askedWhenFirstDrawn, QStringList{"B"});
    // One request for the main picture plus one for each of three cells. B is asked for twice,
    // once at each place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return photoLibrary->imageRequests.size() == 4; }, 5000));
    // The strip's loads look their photos up at once, on workers: they arrive in any order.
    QStringList strip = photoLibrary->imageRequests.mid(1);
    strip.sort();
    EXPECT_EQ(strip, (QStringList{"A", "B", "C"}));
}

TEST_F(PhotoViewerViewTest, ClosingWithLoadsInFlightIsSafe)
{
    photoLibrary->holdImageRequests = true;
    QStringList list;
    for (int i = 0; i < 5; ++i) {
        photoLibrary->add(QStringLiteral("P%1").arg(i));
        list << QStringLiteral("photos:P%1").arg(i);
    }
    QWidget parent;
    parent.show();
    QPointer<PhotoDetailSheet> sheet = new PhotoDetailSheet(env(), list[2], list, &parent);
    sheet->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return photoLibrary->heldCount() >= 1; }, 5000));
    // Closes the sheet while at least one load is still held, so its answer outlives the widget
    // that asked.
    sheet->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 5000));
    // Every held load now answers into a viewer that is gone.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            while (photoLibrary->releaseOldestHeld()) {
            }
            return photoLibrary->heldCount() == 0;
        },
        5000));
    // Runs any answers that were queued for this thread, so a delivery to the destroyed viewer
    // would happen inside this test.
    QApplication::processEvents();
}

TEST_F(PhotoViewerViewTest, ToolsDriveTheDrawnView)
{
    const QString id = photoFile("v.jpg");
    auto* view = viewer({id}, id);
    const auto& tools = view->toolButtons();
    ASSERT_EQ(tools.size(), 4);
    EXPECT_EQ(tools[2]->toolTip(), "Rotate (view only — the file isn't changed)");
    QTest::mouseClick(tools[1], Qt::LeftButton);
    EXPECT_EQ(view->pictureArea()->shownView().zoom, 1.5); // zooming is not animated
    QTest::mouseClick(tools[2], Qt::LeftButton);
    // The rotation is animated, so the drawn angle is polled until it reaches 90.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->pictureArea()->shownView().rotation == 90; }, 5000));
    const QPoint middle = view->pictureArea()->mapToGlobal(view->pictureArea()->rect().center());
    // Ten seconds on from earlier clicks, so the next two can pair only with each other.
    systemClickTime += 10'000;
    systemClick(m_window.get(), middle, systemClickTime);
    systemClick(m_window.get(), middle, systemClickTime);
    // A double click while zoomed to 1.5 returns to 1. The state is read here, not the drawn view,
    // so no wait is needed.
    EXPECT_EQ(view->state().zoom(), 1.0);
    QTest::mouseClick(tools[3], Qt::LeftButton);
    // The 90 degree turn is still in place before this click, so reaching the default view proves
    // that the last tool undoes rotation too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->pictureArea()->shownView() == ViewerPictureArea::View{}; }, 5000));
}

TEST_F(PhotoViewerViewTest, SteppingBackAndForthPaintsEachPhotoAndMovesTheOutline)
{
    // Solid photos, so the middle of the drawn picture tells which one is shown.
    const QColor colours[] = {QColor(220, 30, 30), QColor(30, 30, 220)};
    QStringList ids;
    for (int i = 0; i < 2; ++i) {
        // PNG is lossless, which the exact colour comparison below relies on.
        const QString path = makeFile(QStringLiteral("solid-%1.png").arg(i));
        QImage solid(64, 48, QImage::Format_RGB32);
        solid.fill(colours[i]);
        ASSERT_TRUE(solid.save(path));
        ids << fileId(path);
    }
    auto* view = viewer(ids, ids[0]);
    const auto centre = [view] {
        QApplication::processEvents(); // lets the smooth copy be made, as between real steps
        const QImage shot = view->pictureArea()->grab().toImage();
        return QColor(shot.pixel(shot.width() / 2, shot.height() / 3));
    };
    // Finds outlined cells by comparing the top edge with a pixel six rows down. On a solid photo
    // the two match unless an outline covers the edge.
    const auto outlined = [view] {
        QStringList result;
        for (ViewerThumbnail* cell : view->strip()->cells()) {
            const QImage shot = cell->grab().toImage();
            if (QColor(shot.pixel(shot.width() / 2, 0)) != QColor(shot.pixel(shot.width() / 2, 6)))
                result << cell->identifier();
        }
        return result;
    };
    // The second round returns to photos that were already shown, so repeat visits are covered as
    // well as first loads.
    for (const int index : {0, 1, 0, 1}) {
        view->showPhoto(ids[index]);
        ASSERT_TRUE(waitForPicture(view, ids[index]));
        // The other cell, 1 - index, must have its solid photo before its two pixels are compared;
        // for index 0 that is cell 1.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->strip()->cells().size() == 2
                                                && view->strip()->cells()[1 - index]->hasImage(); }, 10000));
        EXPECT_EQ(centre(), colours[index]) << index;
        EXPECT_EQ(outlined(), QStringList{ids[index]}) << index;
    }
}

// The thumbnail's double click opens the viewer with its first click; its second click lands
// on the picture and must not zoom it. Two clicks on the picture still do.
TEST_F(PhotoViewerViewTest, TheDoubleClickThatOpensTheSheetLeavesItsZoomAlone)
{
    const QStringList list = photoFiles(2);
    QWidget parent;
    parent.resize(1000, 600);
    auto* thumbnail = new QPushButton(QStringLiteral("1.jpg"), &parent);
    thumbnail->setGeometry(470, 270, 60, 60);
    QPointer<PhotoDetailSheet> sheet;
    // The sheet is created inside the click's release, so the pointer is set as soon as
    // systemClick returns.
    QObject::connect(thumbnail, &QPushButton::clicked, &parent, [&] {
        sheet = new PhotoDetailSheet(env(), list[0], list, &parent);
        sheet->open();
    });
    activate(&parent);
    const QPoint pointer = thumbnail->mapToGlobal(thumbnail->rect().center());
    systemClickTime += 10'000;
    systemClick(&parent, pointer, systemClickTime);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    ViewerPictureArea* area = sheet->viewer()->pictureArea();
    // The sheet lies over the window with its picture under the pointer.
    sheet->move(sheet->pos() + pointer - area->mapToGlobal(area->rect().center()));
    // If the window system had refused the move, the second click would miss the picture and the
    // zero count below would prove nothing.
    ASSERT_EQ(area->mapToGlobal(area->rect().center()), pointer);

    QSignalSpy zoomRequests(area, &ViewerPictureArea::doubleClicked);
    // Same screen point and the next milliseconds on the clock, so Qt pairs this with the click on
    // the thumbnail although the window differs.
    systemClick(sheet, pointer, systemClickTime);
    EXPECT_EQ(zoomRequests.count(), 0);
    EXPECT_EQ(sheet->viewer()->state().zoom(), 1.0);

    // Moves the clock on so that the next two clicks form a pair of their own. They give one
    // request, which takes the zoom from 1 to 2.
    systemClickTime += 10'000;
    systemClick(sheet, pointer, systemClickTime);
    systemClick(sheet, pointer, systemClickTime);
    EXPECT_EQ(zoomRequests.count(), 1);
    EXPECT_EQ(sheet->viewer()->state().zoom(), 2.0);
    sheet->close();
}
