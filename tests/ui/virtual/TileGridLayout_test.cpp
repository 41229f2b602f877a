#include "TileIndexPrinter.h"
#include "ui/widgets/TileGridLayout.h"

#include <gtest/gtest.h>

namespace {

struct ColumnsCase {
    int width, minimumTileWidth, spacing, padding;
    bool listMode;
    int columns, tileWidth;
};

TEST(TileGridLayout, columnsFillTheWidthAtTheMinimumTileWidth)
{
    const ColumnsCase cases[] = {
        {1000, 100, 10, 0, false, 9, 102},
        {330, 100, 15, 0, false, 3, 100},   // fits exactly
        {329, 100, 15, 0, false, 2, 157},   // one pixel short of three
        {1000, 100, 10, 20, false, 8, 111}, // padding narrows the room
        {99, 100, 10, 0, false, 1, 99},     // narrower than one tile: one shrunken column
        {0, 100, 10, 0, false, 1, 1},       // not laid out yet
        {1000, 100, 10, 0, true, 1, 1000},  // list mode: one full-width column
    };
    for (const ColumnsCase& c : cases) {
        TileGridMetrics metrics;
        metrics.width = c.width;
        metrics.minimumTileWidth = c.minimumTileWidth;
        metrics.spacing = c.spacing;
        metrics.padding = c.padding;
        metrics.listMode = c.listMode;
        metrics.listRowHeight = 40;
        const TileGridLayout layout({{"A", 3}}, metrics);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(layout.columns(), c.columns);
        EXPECT_EQ(layout.tileWidth(), c.tileWidth);
        EXPECT_EQ(layout.tileHeight(), c.listMode ? 40 : c.tileWidth);
    }
}

TEST(TileGridLayout, captionAddsToSquareTilesOnly)
{
    TileGridMetrics metrics;
    metrics.width = 330;
    metrics.minimumTileWidth = 100;
    metrics.spacing = 15;
    metrics.captionHeight = 18;
    EXPECT_EQ(TileGridLayout({{"A", 3}}, metrics).tileHeight(), 118);
    metrics.tileHeight = 60; // a fixed height already holds whatever the tile shows
    EXPECT_EQ(TileGridLayout({{"A", 3}}, metrics).tileHeight(), 60);
}

// Two columns of 100 x 50 tiles, 10 apart, 30-pixel headers, padding 4:
//   A  header 4-34, rows 34-84, 94-144, 154-204
//   "" empty: no room
//   B  header 214-244, rows 244-294, 304-354
//   C  header 364-394, row 394-444; content 448
TileGridLayout sample(bool showsHeaders = true)
{
    TileGridMetrics metrics;
    metrics.width = 218;
    metrics.minimumTileWidth = 100;
    metrics.spacing = 10;
    metrics.padding = 4;
    metrics.tileHeight = 50;
    metrics.headerHeight = 30;
    metrics.showsHeaders = showsHeaders;
    return TileGridLayout({{"A", 5}, {"Empty", 0}, {"B", 3}, {"C", 1}}, metrics);
}

TEST(TileGridLayout, placesSectionsHeadersAndTiles)
{
    const TileGridLayout layout = sample();
    EXPECT_EQ(layout.columns(), 2);
    EXPECT_EQ(layout.contentHeight(), 448);
    EXPECT_EQ(layout.headerRect(0), QRect(4, 4, 210, 30));
    EXPECT_FALSE(layout.hasHeader(1));
    EXPECT_EQ(layout.headerRect(2), QRect(4, 214, 210, 30));
    EXPECT_EQ(layout.itemRect({0, 4}), QRect(4, 154, 100, 50));
    EXPECT_EQ(layout.itemRect({2, 1}), QRect(114, 244, 100, 50));
    EXPECT_EQ(layout.itemRect({3, 0}), QRect(4, 394, 100, 50));
    EXPECT_TRUE(layout.itemRect({0, 5}).isNull());
    EXPECT_TRUE(layout.itemRect({1, 0}).isNull());
    EXPECT_TRUE(layout.itemRect({4, 0}).isNull());

    const TileGridLayout bare = sample(false);
    EXPECT_FALSE(bare.hasHeader(0));
    EXPECT_EQ(bare.itemRect({0, 0}), QRect(4, 4, 100, 50));
    EXPECT_EQ(bare.itemRect({2, 0}), QRect(4, 184, 100, 50));
    EXPECT_EQ(bare.contentHeight(), 358);

    TileGridMetrics untitled = sample().metrics();
    const TileGridLayout noTitle({{"", 2}}, untitled);
    EXPECT_FALSE(noTitle.hasHeader(0));
    EXPECT_EQ(noTitle.itemRect({0, 0}).top(), 4);
    EXPECT_EQ(TileGridLayout({}, untitled).contentHeight(), 0);
}

TEST(TileGridLayout, findsWhatABandShows)
{
    struct Case {
        int top, height;
        QList<int> headers;
        QList<TileIndex> items;
    };
    const Case cases[] = {
        {0, 40, {0}, {{0, 0}, {0, 1}}},
        {85, 10, {}, {{0, 2}, {0, 3}}},        // starts in the gap below row 0
        {84, 10, {}, {}},                      // only the gap between two rows
        {200, 50, {2}, {{0, 4}, {2, 0}, {2, 1}}}, // across the empty section
        {360, 30, {3}, {}},
        {448, 100, {}, {}},
        {0, 0, {}, {}},
    };
    const TileGridLayout layout = sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        const auto visible = layout.visible(c.top, c.height);
        EXPECT_EQ(visible.headers, c.headers);
        EXPECT_EQ(visible.items, c.items);
    }
}

TEST(TileGridLayout, noViewportShowsMoreThanTheMaximum)
{
    for (const bool headers : {true, false}) {
        const TileGridLayout layout = sample(headers);
        for (const int height : {1, 50, 61, 120, 300}) {
            for (int top = -10; top < layout.contentHeight(); ++top)
                ASSERT_LE(layout.visible(top, height).items.size(), layout.maximumVisibleItems(height))
                    << top << " " << height;
        }
    }
}

TEST(TileGridLayout, scrollsJustEnoughToShowATile)
{
    struct Case {
        TileIndex index;
        int currentTop, height, expected;
    };
    const Case cases[] = {
        {{0, 0}, 100, 100, 0},   // first row brings its header and the padding
        {{2, 0}, 0, 100, 194},   // scrolls down to the header's top within view: 294 - 100
        {{2, 2}, 0, 100, 254},
        {{0, 2}, 50, 100, 50},   // already shown
        {{3, 0}, 0, 100, 348},   // last tile brings the bottom padding
        {{0, 2}, 0, 30, 94},     // taller than the viewport: its top
        {{0, 9}, 70, 100, 70},   // no such tile
    };
    const TileGridLayout layout = sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index.section * 100 + c.index.item);
        EXPECT_EQ(layout.scrollTopToShow(c.index, c.currentTop, c.height), c.expected);
    }
}

} // namespace
