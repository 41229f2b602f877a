/*
 * Checks the arithmetic that places rows of differing heights in a column, without any widget.
 * Most tests share one small layout whose positions can be worked out by hand, including empty
 * rows and the gaps between rows. The large test compares the range lookup with a plain walk over
 * all row rectangles.
 */
#include "ui/widgets/RowListLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Spells out the half-open range as a list, so an empty range compares equal to an empty list
// whatever its first value is.
std::vector<int> rowsIn(const RowListLayout& layout, int top, int height)
{
    std::vector<int> rows;
    const RowListLayout::Range range = layout.visibleRows(top, height);
    for (int row = range.first; row < range.end; ++row)
        rows.push_back(row);
    return rows;
}

// Rows 10, 0, 30, -4 (taken as 0) and 5 tall, 2 apart: tops 0, 12, 14, 46, 48; content 53.
RowListLayout sample()
{
    // The height function refers to this local table, so it must not be called after the function
    // returns.
    const std::vector<int> heights{10, 0, 30, -4, 5};
    return RowListLayout(int(heights.size()), 120, 2, [&](int row, int) { return heights[row]; });
}

TEST(RowListLayout, stacksRowsOfTheirOwnHeights)
{
    const RowListLayout layout = sample();
    EXPECT_EQ(layout.rowCount(), 5);
    // The heights 10, 0, 30, 0 and 5 make 45, and four gaps of 2 add 8; there is no gap after the
    // last row.
    EXPECT_EQ(layout.contentHeight(), 53);
    EXPECT_EQ(layout.rowRect(0), QRect(0, 0, 120, 10));
    EXPECT_EQ(layout.rowRect(2), QRect(0, 14, 120, 30));
    EXPECT_EQ(layout.rowRect(3).top(), 46);
    EXPECT_EQ(layout.rowRect(3).height(), 0);
    EXPECT_EQ(layout.rowRect(4), QRect(0, 48, 120, 5));
    EXPECT_TRUE(layout.rowRect(5).isNull());
    EXPECT_TRUE(layout.rowRect(-1).isNull());
    // With no rows the empty height function must not be called.
    EXPECT_EQ(RowListLayout(0, 120, 2, {}).contentHeight(), 0);

    std::vector<int> widths;
    RowListLayout(3, 300, 0, [&](int, int width) {
        widths.push_back(width);
        return 1;
    });
    EXPECT_EQ(widths, std::vector<int>({300, 300, 300}));
}

TEST(RowListLayout, findsTheRowsABandShows)
{
    struct Case {
        int top, height;
        std::vector<int> rows;
    };
    // A band covers top up to but not including top + height. {10, 2} ends at 12, just before the
    // empty row there, and {44, 4} takes in the row at 46 but not the one at 48.
    const Case cases[] = {
        {0, 10, {0}},
        {0, 13, {0, 1}},      // the empty row at 12 sits inside the band
        {10, 2, {}},          // only the gap below row 0
        {13, 1, {}},
        {14, 1, {2}},
        {44, 4, {3}},         // the empty row between two gaps
        {40, 100, {2, 3, 4}},
        {53, 10, {}},
        {-20, 21, {0}},
        {0, 0, {}},
    };
    const RowListLayout layout = sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        EXPECT_EQ(rowsIn(layout, c.top, c.height), c.rows);
    }
}

TEST(RowListLayout, aHundredThousandRowsAgreeWithAWalk)
{
    const int count = 100'000;
    // Heights run from 20 to 80. The product stays below 792 million for the last row, within an
    // int.
    const RowListLayout layout(count, 500, 3, [](int row, int) { return 20 + (row * 7919) % 61; });
    for (int top = 0; top < layout.contentHeight(); top += 4099) {
        std::vector<int> walked;
        for (int row = 0; row < count; ++row) {
            const QRect rect = layout.rowRect(row);
            // Uses top plus height because QRect's bottom is one less than that.
            if (rect.top() < top + 300 && rect.top() + rect.height() > top)
                walked.push_back(row);
        }
        ASSERT_EQ(rowsIn(layout, top, 300), walked) << top;
    }
}

TEST(RowListLayout, scrollsJustEnoughToShowARow)
{
    struct Case {
        int row, currentTop, height, expected;
    };
    // Row 2 spans 14 to 44, so a viewport of 40 needs top 44 - 40 = 4, while one of 20 cannot hold
    // it and starts at 14. Row 4 ends at 53, giving 13.
    const Case cases[] = {
        {0, 20, 20, 0},
        {2, 0, 20, 14},    // taller than the viewport: its top
        {2, 0, 40, 4},     // its bottom at the viewport's bottom
        {2, 10, 40, 10},   // already shown
        {4, 0, 40, 13},    // the end of the content
        {7, 5, 40, 5},     // no such row
    };
    const RowListLayout layout = sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(layout.scrollTopToShow(c.row, c.currentTop, c.height), c.expected);
    }
}

} // namespace
