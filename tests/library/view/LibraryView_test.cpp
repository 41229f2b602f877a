/*
 * Exercises the library screen against real image files, a real engine and fakes for the alerts,
 * the folder chooser and the desktop's trash. A test stores sources and scan data first, then
 * calls show(), which builds the view and returns once its month listing has finished; after that
 * the test drives the view or the engine and reads both back. Listing and deletion finish later,
 * so results are awaited with QTest::qWaitFor, which keeps the event loop running. The deletion
 * tests control timing by holding the engine's delete slot, which leaves a request waiting until
 * they release it. Two tests at the end check single widgets by the pixels they draw.
 */
#include "library/LibraryHeaders.h"
#include "library/LibraryThumbnail.h"
#include "library/LibraryView.h"
#include "engine/SourceMountPoints.h"
#include "ui/widgets/ReconnectBanner.h"
#include "platform/ImageFixtures.h"
#include "services/images/ImageLoadLimiter.h"
#include "services/images/ImageSourceService.h"
#include "ui/ScreenEnvironmentFixture.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/TileGridView.h"

#include <QCoroTask>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace {

// Noon leaves hours of margin on both sides, so a first of the month such as 1 July 2023 does not
// slip into June when the date is read with a small time zone shift.
Date monthDay(int year, int month, int day)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(12, 0)));
}

} // namespace

class LibraryViewTest : public ScreenEnvironmentFixture {
protected:
    // "Pics": 13 photos in March 2024 and one undated; "Trips": two in 2023.
    void storeTwoSources()
    {
        pics = makeFolder("Pics");
        trips = makeFolder("Trips");
        picsSource = folderSource(pics);
        tripsSource = folderSource(trips);
        // The order matters: Pics comes first, so it is the source selected at the start and row 0
        // of the menu, with Trips as row 1.
        storeSources({picsSource, tripsSource});
        LibraryScanData data;
        for (int day = 1; day <= 13; ++day) {
            // The day is padded to two digits, so day 3 gives "march03.jpg" and day 13 gives
            // "march13.jpg". The rename test quotes that last name in its expected message.
            const QString id = fileId(makeFile(QStringLiteral("Pics/march%1.jpg").arg(day, 2, 10, QLatin1Char('0'))));
            addPhoto(data, id, "Pics", monthDay(2024, 3, day));
            // Thirteen photos is one more than the twelve tiles a collapsed month shows, which
            // makes collapsing visible. After the loop march.first() is the photo of 13 March, the
            // first tile of the grid.
            march.prepend(id); // newest first
        }
        // Added without a date, so it lands in a group of its own, "Unknown Date", after the March
        // group.
        undated = fileId(makeFile("Pics/undated.jpg"));
        addPhoto(data, undated, "Pics");
        // Two different months give Trips two groups, with July, and so a.jpg, ahead of June.
        addPhoto(data, fileId(makeFile("Trips/a.jpg")), "Trips", monthDay(2023, 7, 1));
        addPhoto(data, fileId(makeFile("Trips/b.jpg")), "Trips", monthDay(2023, 6, 1));
        storeScanData(data);
    }

    // Sources, scan data, stored mount points and unresolvable bookmarks have to be set up before
    // this call, because the view is expected to reflect them when it returns. The checks are
    // EXPECT and not ASSERT since a function that returns a value cannot use gtest's ASSERT
    // macros.
    std::unique_ptr<LibraryView> show()
    {
        auto view = std::make_unique<LibraryView>(environment());
        view->resize(860, 600);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The month sections are listed on a worker.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isListing(); }));
        return view;
    }

    // Counts the tiles the grid lays out for a section, which can be fewer than the identifiers in
    // the matching month group: 12 against 13 for March while it is collapsed. The section must
    // exist, as at() does not accept an index out of range.
    int shownTiles(const LibraryView& view, int section) const { return view.grid()->sections().at(section).count; }

    QString pics, trips, undated;
    FolderSource picsSource, tripsSource;
    // Identifiers of the March photos, newest first, in the order the month group must list them.
    QStringList march;
};

TEST_F(LibraryViewTest, withoutSourcesAsksToSelectOne)
{
    auto view = show();
    EXPECT_FALSE(view->selectedSourceLabel());
    EXPECT_EQ(view->sourceButton()->text(), "Select Source");
    EXPECT_TRUE(view->menuRows().isEmpty());
    EXPECT_EQ(view->contentState(), "empty");
}

TEST_F(LibraryViewTest, showsTheFirstSourceByMonthWithCollapsedSections)
{
    storeTwoSources();
    auto view = show();
    ASSERT_EQ(view->selectedSourceLabel(), std::optional<QString>("Pics"));
    // 13 March photos and the undated one make 14. The button counts the whole source, not the
    // tiles on show.
    EXPECT_EQ(view->sourceButton()->text(), QString::fromUtf8("Pics \u00B7 14"));
    ASSERT_EQ(view->monthGroups().size(), 2);
    EXPECT_EQ(view->monthGroups().at(0).identifiers, march);
    EXPECT_EQ(view->monthGroups().at(1).title, "Unknown Date");
    // The month group above already holds all 13 identifiers, so collapsing limits the grid and
    // not the data behind it.
    EXPECT_EQ(shownTiles(*view, 0), 12);
    EXPECT_EQ(shownTiles(*view, 1), 1);

    // Months are toggled by title. The second call has to bring back 12, which shows that the same
    // call both expands and collapses.
    view->toggleMonth(view->monthGroups().at(0).title);
    EXPECT_EQ(shownTiles(*view, 0), 13);
    view->toggleMonth(view->monthGroups().at(0).title);
    EXPECT_EQ(shownTiles(*view, 0), 12);

    const QList<LibraryView::MenuRow> rows = view->menuRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).text, QString::fromUtf8("Trips \u2014 2 photos"));
    view->selectSource("Trips");
    EXPECT_EQ(view->selectedSourceLabel(), std::optional<QString>("Trips"));
    // The label changes as soon as the source is selected, but its months come from a new listing.
    // Reading monthGroups() before that ends could still find those of Pics.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isListing(); }));
    ASSERT_EQ(view->monthGroups().size(), 2);
    EXPECT_EQ(view->monthGroups().at(0).identifiers, QStringList{fileId(trips + "/a.jpg")});
}

TEST_F(LibraryViewTest, selectionFollowsTheSourcesWhenOneIsRemoved)
{
    storeTwoSources();
    auto view = show();
    engine->removeFolderSource(picsSource);
    // Removing the selected source moves the selection to the one that is left. Removing that one
    // too leaves no selection, and the screen returns to the empty state it has without sources.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->selectedSourceLabel() == std::optional<QString>("Trips"); }));
    engine->removeFolderSource(tripsSource);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->selectedSourceLabel(); }));
    EXPECT_EQ(view->contentState(), "empty");
}

TEST_F(LibraryViewTest, aSourceThatLostAccessOffersReconnectionAndKeepsTheSelection)
{
    storeTwoSources();
    // Done before the view is built, so the engine already lists Trips as needing reconnection
    // when show() returns.
    access->unresolvable.insert(tripsSource.bookmarkData);
    auto view = show();
    ASSERT_TRUE(engine->sourcesNeedingReconnect().contains(tripsSource.id));
    const QList<LibraryView::MenuRow> rows = view->menuRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(1).reconnects);
    EXPECT_EQ(rows.at(1).text, QString::fromUtf8("Trips \u2014 needs reconnect"));

    chooser->answers.clear(); // the user cancels the chooser
    // Selecting a row that reconnects asks for the folder first. With the chooser cancelled there
    // is nothing to switch to, so Pics has to stay selected.
    view->selectSource("Trips");
    EXPECT_EQ(view->selectedSourceLabel(), std::optional<QString>("Pics"));
}

// Trips was a drive of its own, now unplugged: its empty mount folder stays. Pics cannot be
// opened at all. The banner names both, in words that fit each, and says their photos are kept.
TEST_F(LibraryViewTest, theBannerSaysWhichSourcesAreNotConnectedAndThatTheirPhotosAreKept)
{
    storeTwoSources();
    // The files go but the folder stays, and the scan data still lists both photos.
    for (const char* name : {"Trips/a.jpg", "Trips/b.jpg"})
        ASSERT_TRUE(QFile::remove(dir.filePath(name)));
    // Marks the Trips folder as the mount point of a drive. Pics fails in another way, through its
    // bookmark, and so gets a different sentence.
    SourceMountPoints::store(*settings, {trips});
    access->unresolvable.insert(picsSource.bookmarkData);
    auto view = show();

    auto* banner = view->findChild<ReconnectBanner*>();
    ASSERT_TRUE(banner);
    QStringList texts;
    // The search covers nested labels too, and empty ones are skipped. The comparison below is
    // ordered, so Pics must come before Trips.
    for (const QLabel* label : banner->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    EXPECT_EQ(texts, (QStringList{
                         QString::fromUtf8("Pics can't be reached \u2014 its photos are kept. Connect its drive, or "
                                           "reconnect its folder if it moved, to see them again."),
                         QString::fromUtf8("Trips is not connected \u2014 its photos are kept. Connect its drive to see "
                                           "them again."),
                     }));
    // Both files are gone from disk, yet the engine still counts them: a missing drive must not be
    // taken for deleted photos.
    EXPECT_EQ(engine->photoCount("Trips"), 2);
}

TEST_F(LibraryViewTest, deletingAPhotoDimsItsTileUntilDoneAndRefusesASecondRequest)
{
    storeTwoSources();
    auto view = show();
    // The presenter expects the index of the chosen button. Looking it up by text keeps the test
    // independent of the button order; an alert without such a button would get -1.
    presenter->answer = [](const AlertRequest& request) { return request.buttons.indexOf("Delete"); };
    const QString first = march.first();

    // Another deletion holds the slot, so this one waits.
    FullLibraryScanViewModel::DeleteSlot slot = QCoro::waitFor(engine->acquireDeleteSlot());
    view->requestDelete(first);
    ASSERT_EQ(presenter->requests.size(), 1);
    EXPECT_EQ(presenter->requests.at(0).title, "Delete this photo?");
    EXPECT_EQ(presenter->requests.at(0).buttons.at(presenter->requests.at(0).defaultButton), "Cancel");
    // Lets pending work run, so the request gets as far as it can while the slot is taken.
    QCoreApplication::processEvents();

    // Section 0, item 0 is the newest March photo, the one being deleted.
    auto* tile = qobject_cast<LibraryThumbnail*>(view->grid()->cellFor({0, 0}));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->isDimmed());
    // Scrolled away and back, or asked again: still one deletion.
    view->grid()->reloadVisible();
    EXPECT_TRUE(qobject_cast<LibraryThumbnail*>(view->grid()->cellFor({0, 0}))->isDimmed());
    view->requestDelete(first);
    // The count is still 1, so the second request was refused before any alert was shown, not
    // after a second confirmation.
    EXPECT_EQ(presenter->requests.size(), 1);

    slot.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->monthGroups().at(0).identifiers.contains(first); }));
    // An identifier is a five-character prefix followed by the file's path, so mid(5) gives the
    // path that the fake desktop recorded.
    EXPECT_EQ(desktop->trashed, QStringList{first.mid(5)});
    EXPECT_EQ(presenter->requests.size(), 1); // success shows nothing
}

// Checked when the next deletion gets the slot, which is before any listing of the data
// without the photo can have landed.
TEST_F(LibraryViewTest, aDeletedPhotoLeavesItsMonthAtOnce)
{
    storeTwoSources();
    auto view = show();
    presenter->answer = [](const AlertRequest& request) { return request.buttons.indexOf("Delete"); };
    const QString first = march.first();
    FullLibraryScanViewModel::DeleteSlot slot = QCoro::waitFor(engine->acquireDeleteSlot());
    view->requestDelete(first);
    // Empty means the check has not run yet, which the wait below must tell apart from a check
    // that found the photo gone.
    std::optional<bool> shownAfterDeletion;
    // The lambda captures nothing and takes its values as parameters. The closure is a temporary
    // that is destroyed at the end of this statement, while the coroutine is still suspended;
    // parameters are copied into the coroutine's frame and captures are not. The pointers have to
    // stay valid until it resumes, which the wait below ensures.
    auto next = [](LibraryView* view, FullLibraryScanViewModel* engine, QString photo,
                   std::optional<bool>* shown) -> QCoro::Task<> {
        // Asks for the slot after requestDelete() did, so its turn comes once the deletion has
        // given the slot back.
        auto waiting = engine->acquireDeleteSlot();
        // Holding the result keeps the slot until the coroutine ends, so no other deletion can
        // start during the check.
        const auto turn = co_await waiting;
        *shown = view->monthGroups().at(0).identifiers.contains(photo);
    }(view.get(), engine.get(), first, &shownAfterDeletion);
    slot.release();

    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAfterDeletion.has_value(); }));
    EXPECT_EQ(desktop->trashed, QStringList{first.mid(5)});
    // An empty optional does not equal false, so this passes only if the check ran and the photo
    // was gone from the month.
    EXPECT_EQ(shownAfterDeletion, false);
    // The listing that follows must agree with the early removal: the photo does not come back,
    // and 13 less one leaves 12.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isListing(); }));
    EXPECT_FALSE(view->monthGroups().at(0).identifiers.contains(first));
    EXPECT_EQ(view->monthGroups().at(0).identifiers.size(), 12);
}

TEST_F(LibraryViewTest, aPhotoRenamedWhileItsDeletionWaitsIsKeptAndSaysSo)
{
    storeTwoSources();
    auto view = show();
    presenter->answer = [](const AlertRequest& request) { return request.buttons.indexOf("Delete"); };
    const QString first = march.first();
    FullLibraryScanViewModel::DeleteSlot slot = QCoro::waitFor(engine->acquireDeleteSlot());
    view->requestDelete(first);
    // The rename does not need the delete slot, so it completes while the deletion waits with the
    // old identifier. On success the variant holds the new identifier as a QString, which the last
    // check turns into a path.
    const auto renamed = engine->renamePhoto(first, QStringLiteral("kept.jpg"));
    ASSERT_TRUE(std::holds_alternative<QString>(renamed));
    slot.release();

    // The first request was the confirmation and the second is the explanation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter->requests.size() == 2; }));
    EXPECT_EQ(presenter->requests.at(1).title, "Couldn't Delete Photo");
    EXPECT_EQ(presenter->requests.at(1).message,
              QString::fromUtf8("“march13.jpg” was renamed to “kept.jpg” while it waited to be deleted, so it was "
                                "kept. Delete it again under its new name if you still want it gone."));
    // No trash request at all was made, neither for the old path nor for the new one.
    EXPECT_TRUE(desktop->trashRequests.isEmpty());
    EXPECT_TRUE(QFile::exists(std::get<QString>(renamed).mid(5)));
}

TEST_F(LibraryViewTest, aFailedDeletionShowsTheEnginesReason)
{
    storeTwoSources();
    auto view = show();
    presenter->answer = [](const AlertRequest& request) { return request.buttons.indexOf("Delete"); };
    // The fake is told to fail by path, hence without the identifier's prefix. It must be set
    // before the request, because here no held slot delays the deletion.
    desktop->failingTrashPaths.insert(march.first().mid(5));
    view->requestDelete(march.first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter->requests.size() == 2; }));
    EXPECT_EQ(presenter->requests.at(1).title, "Couldn't Delete Photo");
    EXPECT_EQ(presenter->requests.at(1).message, engine->statusText());
    EXPECT_TRUE(presenter->requests.at(1).message.startsWith("Couldn't move to Trash: "));
    EXPECT_TRUE(view->monthGroups().at(0).identifiers.contains(march.first()));
    // The tile was dimmed for the deletion and has to return to normal when the photo is kept.
    EXPECT_FALSE(qobject_cast<LibraryThumbnail*>(view->grid()->cellFor({0, 0}))->isDimmed());
}

TEST_F(LibraryViewTest, closingTheScreenMidDeletionFinishesTheDeletionQuietly)
{
    storeTwoSources();
    auto view = show();
    presenter->answer = [](const AlertRequest& request) { return request.buttons.indexOf("Delete"); };
    FullLibraryScanViewModel::DeleteSlot slot = QCoro::waitFor(engine->acquireDeleteSlot());
    view->requestDelete(march.first());
    // The view is destroyed while its confirmed deletion still waits for the slot. The deletion
    // has to finish without touching the view, so its result is read from the engine.
    view.reset();
    slot.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->scanData().assetInfo.contains(march.first()); }));
    // Just the confirmation was shown; nothing is reported for a screen that is gone.
    EXPECT_EQ(presenter->requests.size(), 1);
}

TEST_F(LibraryViewTest, aRecycledTileNeverShowsThePictureOfItsPreviousPhoto)
{
    QImage pixels(64, 64, QImage::Format_RGB32);
    const QString red = dir.filePath("red.png");
    const QString blue = dir.filePath("blue.png");
    pixels.fill(ImageFixtures::patternRed);
    ASSERT_TRUE(ImageFixtures::write(red, pixels));
    pixels.fill(ImageFixtures::patternBlue);
    ASSERT_TRUE(ImageFixtures::write(blue, pixels));
    // Declared before the tile, which is given a reference to it. Locals are destroyed in reverse
    // order, so the tile goes first.
    ImageSourceService images;
    LibraryThumbnail tile(images);
    // A square of 130 for the picture with the caption below it, which puts (65, 65) in the middle
    // of the picture.
    tile.resize(130, 130 + LibraryThumbnail::captionHeight);
    tile.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
    const auto centre = [&tile] { return tile.grab().toImage().pixelColor(65, 65); };

    tile.bind(fileId(red), "red.png", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile.hasImage(); }));
    EXPECT_TRUE(ImageFixtures::near(centre(), ImageFixtures::patternRed));
    // Handed to another photo: the placeholder until that photo's picture arrives, which
    // waits here for a load slot.
    std::vector<AsyncSemaphore::Guard> heldSlots;
    // Takes as many load slots as the limiter has by default, so blue.png cannot start loading.
    // Without this a fast load could replace the placeholder before it is checked.
    for (int i = 0; i < ImageLoadLimiter::defaultSlots; ++i)
        heldSlots.push_back(QCoro::waitFor(ImageLoadLimiter::shared().acquire()));
    tile.bind(fileId(blue), "blue.png", false);
    ASSERT_FALSE(tile.hasImage());
    EXPECT_EQ(centre(), Palette::placeholder());
    // Destroying the guards gives the slots back and lets the waiting load go on.
    heldSlots.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile.hasImage(); }));
    EXPECT_TRUE(ImageFixtures::near(centre(), ImageFixtures::patternBlue));
}

TEST(MonthHeaderLook, theToggleAndTheMenuTextKeepTheirColoursInsideTheirButtons)
{
    MonthHeader header;
    header.resize(400, MonthHeader::preferredHeight());
    header.bind("March 2024", "13 items", true, false);
    SourceMenuButton button;
    button.show("folder", QString::fromUtf8("Pics \u00B7 14"));
    // The casts give both elements one type, which the braced list needs for its type to be
    // deduced.
    for (QWidget* widget : {static_cast<QWidget*>(&header), static_cast<QWidget*>(&button)}) {
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    }
    const QImage headerPicture = header.grab().toImage();
    const QImage buttonPicture = button.grab().toImage();
    bool accentShown = false;
    // Searches the whole picture, so the test does not depend on where the toggle is laid out. The
    // tolerance allows for smoothed glyph edges that are not the exact accent colour.
    for (int y = 0; y < headerPicture.height(); ++y)
        for (int x = 0; x < headerPicture.width(); ++x)
            accentShown |= ImageFixtures::near(headerPicture.pixelColor(x, y), Palette::accent(), 30);
    EXPECT_EQ(header.toggleText(), "Show All");
    EXPECT_TRUE(accentShown);
    // The button's darkest ink is its text colour, not black.
    int darkest = 255 * 3;
    for (int y = 0; y < buttonPicture.height(); ++y)
        for (int x = 0; x < buttonPicture.width(); ++x) {
            const QColor c = buttonPicture.pixelColor(x, y);
            darkest = std::min(darkest, c.red() + c.green() + c.blue());
        }
    const QColor secondary = Palette::textSecondary();
    // The tolerance of 60 applies to the sum of three channels, about 20 for each.
    EXPECT_NEAR(darkest, secondary.red() + secondary.green() + secondary.blue(), 60);
}
