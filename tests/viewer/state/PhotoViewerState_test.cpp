/*
 * Exercises the viewer's state without any widget: the photo list, the current photo, and the
 * zoom, rotation and pan of its view. Moves return true when another photo or identifier becomes
 * current, which is the caller's cue to load, and such a move also resets the view. Lists replaced
 * by the owner and renames made in the viewer meet in the same item list, so several tests check
 * that neither undoes the other.
 */
#include "viewer/PhotoViewerState.h"

#include <gtest/gtest.h>

namespace {

// Numbers are 1-based while the state's indexes are 0-based: photos(3) holds photo(1) to photo(3),
// and photo(2) has index 1.
QStringList photos(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("file:/p/%1.jpg").arg(i);
    return list;
}

QString photo(int number)
{
    return QStringLiteral("file:/p/%1.jpg").arg(number);
}

} // namespace

TEST(PhotoViewerState, StartsOnTheInitialPhotoAndPutsAMissingOneInFront)
{
    const PhotoViewerState inList(photos(3), photo(2));
    EXPECT_EQ(inList.items(), photos(3));
    EXPECT_EQ(inList.currentIndex(), 1);
    EXPECT_EQ(inList.counterText(), "2 / 3");

    const PhotoViewerState missing(photos(3), "file:/elsewhere.jpg");
    // The photo asked for is shown even if the list lacks it; it goes in front, so three photos
    // become four and the counter reads 1 / 4.
    EXPECT_EQ(missing.items(), QStringList{"file:/elsewhere.jpg"} + photos(3));
    EXPECT_EQ(missing.current(), "file:/elsewhere.jpg");
    EXPECT_EQ(missing.counterText(), "1 / 4");

    const PhotoViewerState emptyList({}, photo(1));
    EXPECT_EQ(emptyList.items(), QStringList{photo(1)});
    EXPECT_FALSE(emptyList.hasPrevious());
    EXPECT_FALSE(emptyList.hasNext());
}

TEST(PhotoViewerState, SteppingStopsAtBothEndsWithoutWrapping)
{
    PhotoViewerState state(photos(3), photo(1));
    EXPECT_FALSE(state.hasPrevious());
    EXPECT_FALSE(state.showPrevious());
    EXPECT_EQ(state.current(), photo(1));
    EXPECT_TRUE(state.showNext());
    EXPECT_TRUE(state.showNext());
    EXPECT_EQ(state.current(), photo(3));
    EXPECT_FALSE(state.hasNext());
    EXPECT_FALSE(state.showNext());
    // showPhoto() takes a 0-based index, so with three photos both -1 and 3 are just outside and
    // leave the current photo alone.
    EXPECT_FALSE(state.showPhoto(-1));
    EXPECT_FALSE(state.showPhoto(3));
    EXPECT_EQ(state.current(), photo(3));
    EXPECT_TRUE(state.setCurrent(photo(1)));
    EXPECT_FALSE(state.setCurrent(photo(1))); // already current: nothing to load
}

TEST(PhotoViewerState, ZoomStepsAndClamps)
{
    PhotoViewerState state(photos(1), photo(1));
    QList<double> seen;
    for (int i = 0; i < 10; ++i) {
        state.zoomIn();
        seen << state.zoom();
    }
    // Steps of 0.5 reach the limit of 5 on the eighth call, and the last two change nothing.
    // Multiples of 0.5 are exact in binary, so plain equality is enough.
    EXPECT_EQ(seen, (QList<double>{1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5, 5}));

    state.dragChanged({30, -20});
    state.dragEnded();
    // Seven steps down from 5 give 5 - 3.5 = 1.5, the last level above fit.
    for (int i = 0; i < 7; ++i)
        state.zoomOut();
    EXPECT_EQ(state.zoom(), 1.5);
    EXPECT_EQ(state.offset(), QPointF(30, -20)); // still zoomed: the pan stays
    // The first step reaches 1 and the second is clamped there. At fit the pan and its base are
    // both cleared, or the next drag would start from the old offset.
    state.zoomOut();
    state.zoomOut();
    EXPECT_EQ(state.zoom(), 1.0);
    EXPECT_EQ(state.offset(), QPointF());
    EXPECT_EQ(state.dragBase(), QPointF());
}

TEST(PhotoViewerState, DragsPanOnlyWhenZoomedAndContinueFromTheLastDrag)
{
    PhotoViewerState state(photos(1), photo(1));
    // At zoom 1 a drag is ignored altogether and leaves no base behind for later.
    state.dragChanged({40, 10});
    state.dragEnded();
    EXPECT_EQ(state.offset(), QPointF());
    EXPECT_EQ(state.dragBase(), QPointF());

    state.zoomIn();
    state.zoomIn();
    state.dragChanged({40, 10});
    EXPECT_EQ(state.offset(), QPointF(40, 10));
    state.dragEnded();
    // dragChanged() takes the distance since this drag began, and dragEnded() makes the offset
    // reached the base for the next: 40 - 5 = 35 and 10 + 5 = 15.
    state.dragChanged({-5, 5});
    EXPECT_EQ(state.offset(), QPointF(35, 15));
}

TEST(PhotoViewerState, DoubleClickTogglesBetweenFitAndTwiceAndRecentres)
{
    struct Case {
        int zoomInSteps;
        double expected;
    };
    // Only zoom 1 goes to 2; anything above goes back to 1. Five steps give 3.5, one gives 1.5,
    // and two give exactly 2, which also counts as zoomed.
    for (const Case& c : {Case{0, 2.0}, Case{5, 1.0}, Case{1, 1.0}, Case{2, 1.0}}) {
        PhotoViewerState state(photos(1), photo(1));
        for (int i = 0; i < c.zoomInSteps; ++i)
            state.zoomIn();
        state.dragChanged({12, 12});
        state.dragEnded();
        state.toggleZoom();
        EXPECT_EQ(state.zoom(), c.expected) << c.zoomInSteps;
        EXPECT_EQ(state.offset(), QPointF());
        EXPECT_EQ(state.dragBase(), QPointF());
    }
}

TEST(PhotoViewerState, RotationGrowsWithoutWrappingAndFitResetsEverything)
{
    PhotoViewerState state(photos(1), photo(1));
    for (int i = 0; i < 5; ++i)
        state.rotate();
    // Five turns of 90 add up to 450 and are not reduced to 90.
    EXPECT_EQ(state.rotation(), 450);
    state.zoomIn();
    state.dragChanged({3, 4});
    state.fitToWindow();
    EXPECT_EQ(state.zoom(), 1.0);
    EXPECT_EQ(state.rotation(), 0);
    EXPECT_EQ(state.offset(), QPointF());
}

TEST(PhotoViewerState, EveryWayToAnotherPhotoResetsTheView)
{
    using Move = std::function<bool(PhotoViewerState&)>;
    // Starting from the third of five leaves room to step both ways. The rename counts as a move
    // because the current identifier changes, and the new list lacks photo 3, so another photo has
    // to take its place.
    const std::vector<std::pair<const char*, Move>> moves = {
        {"next", [](PhotoViewerState& s) { return s.showNext(); }},
        {"previous", [](PhotoViewerState& s) { return s.showPrevious(); }},
        {"strip", [](PhotoViewerState& s) { return s.setCurrent(photo(5)); }},
        {"rename", [](PhotoViewerState& s) { return s.applyRename(photo(3), "file:/p/renamed.jpg"); }},
        {"list", [](PhotoViewerState& s) { return s.setIdentifiers({photo(1), photo(5)}); }},
    };
    for (const auto& [name, move] : moves) {
        PhotoViewerState state(photos(5), photo(3));
        state.zoomIn();
        state.rotate();
        state.dragChanged({9, 9});
        state.dragEnded();
        EXPECT_TRUE(move(state)) << name;
        EXPECT_EQ(state.zoom(), 1.0) << name;
        EXPECT_EQ(state.rotation(), 0) << name;
        EXPECT_EQ(state.offset(), QPointF()) << name;
        EXPECT_EQ(state.dragBase(), QPointF()) << name;
    }
}

TEST(PhotoViewerState, StripShowsUpToSevenAroundTheCurrentPhoto)
{
    struct Case {
        int count;
        int current; // 1-based
        int first;   // 1-based
        int last;
    };
    // The range reaches three photos to either side and is cut at the ends, not shifted to fill
    // seven places: photo 2 of 20 gives 1 to 5, and photo 18 gives 15 to 20.
    const Case cases[] = {
        {20, 10, 7, 13}, {20, 2, 1, 5}, {20, 1, 1, 4}, {20, 20, 17, 20}, {20, 18, 15, 20},
        {1, 1, 1, 1},    {3, 2, 1, 3},  {7, 4, 1, 7},
    };
    for (const Case& c : cases) {
        const PhotoViewerState state(photos(c.count), photo(c.current));
        const auto range = state.stripRange();
        // stripRange() is 0-based with both ends included, hence the + 1 here and in the length
        // passed to mid().
        EXPECT_EQ(range.first + 1, c.first) << c.count << " @" << c.current;
        EXPECT_EQ(range.last + 1, c.last) << c.count << " @" << c.current;
        EXPECT_EQ(state.stripItems(), photos(c.count).mid(c.first - 1, c.last - c.first + 1));
    }
}

TEST(PhotoViewerState, ANewListKeepsTheCurrentPhotoOrTakesItsNeighbour)
{
    struct Case {
        const char* name;
        int current;
        QStringList newList;
        QString expected;
    };
    const QStringList five = photos(5);
    // If the current photo is gone, the one now at its old index is taken, limited to the last.
    // Photo 4 had index 3; in a list of two that becomes index 1, photo 2.
    const Case cases[] = {
        {"removed 3rd of 5: the 4th moves up", 3, {photo(1), photo(2), photo(4), photo(5)}, photo(4)},
        {"removed the last: the new last", 5, photos(4), photo(4)},
        {"current still there though moved", 3, {photo(3), photo(1)}, photo(3)},
        {"shorter than the old position", 4, {photo(1), photo(2)}, photo(2)},
        {"empty list ignored", 3, {}, photo(3)},
    };
    for (const Case& c : cases) {
        PhotoViewerState state(five, photo(c.current));
        state.setIdentifiers(c.newList);
        EXPECT_EQ(state.current(), c.expected) << c.name;
        EXPECT_EQ(state.items(), c.newList.isEmpty() ? five : c.newList) << c.name;
    }
}

TEST(PhotoViewerState, AListEqualToTheLastOneIsNotReadAgain)
{
    // After a rename the items differ from what the owner passed; the same list passed again
    // must not bring the old name back.
    PhotoViewerState state(photos(3), photo(2));
    state.applyRename(photo(2), "file:/p/two.jpg");
    // The list given to the constructor already counts as the last one passed, so this call
    // changes nothing.
    EXPECT_FALSE(state.setIdentifiers(photos(3)));
    EXPECT_EQ(state.items(), (QStringList{photo(1), "file:/p/two.jpg", photo(3)}));
    EXPECT_EQ(state.current(), "file:/p/two.jpg");
}

TEST(PhotoViewerState, RenameReplacesTheFirstOccurrenceInPlace)
{
    // A list may hold the same identifier twice; only the first is replaced, and the later one
    // keeps the old name.
    PhotoViewerState state({photo(1), photo(2), photo(1)}, photo(2));
    EXPECT_FALSE(state.applyRename(photo(1), "file:/p/a.jpg")); // not current: no reload
    EXPECT_EQ(state.items(), (QStringList{"file:/p/a.jpg", photo(2), photo(1)}));
    EXPECT_EQ(state.current(), photo(2));

    state.zoomIn();
    EXPECT_TRUE(state.applyRename(photo(2), "file:/p/b.jpg"));
    EXPECT_EQ(state.current(), "file:/p/b.jpg");
    EXPECT_EQ(state.currentIndex(), 1);
    EXPECT_EQ(state.counterText(), "2 / 3");
    // An unknown old name changes nothing, and the new name is not added.
    EXPECT_FALSE(state.applyRename("file:/p/unknown.jpg", "file:/p/c.jpg"));
    EXPECT_EQ(state.items().size(), 3);
}
