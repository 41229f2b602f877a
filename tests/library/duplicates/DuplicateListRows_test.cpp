#include "library/duplicates/DuplicateListRows.h"

#include <gtest/gtest.h>

namespace {

using Entry = DuplicateListRows::Entry;

TEST(DuplicateListRows, EachCardIsAHeaderAndItsLinesOfSix)
{
    DuplicateListRows rows;
    // 13 shown photos make lines of 6, 6 and 1; a collapsed group of 12 shows 8 in two lines.
    rows.rebuild({13, 12, 2}, {true, false, false});
    const QList<Entry> expected = {{0, -1}, {0, 0}, {0, 1}, {0, 2}, {1, -1}, {1, 0}, {1, 1}, {2, -1}, {2, 0}};
    ASSERT_EQ(rows.rowCount(), expected.size());
    for (int r = 0; r < rows.rowCount(); ++r)
        EXPECT_EQ(rows.entry(r), expected[r]) << r;
    EXPECT_EQ(rows.headerRow(1), 4);
    EXPECT_EQ(DuplicateListRows::lineSpan(2, 13), (std::pair<int, int>{12, 13}));
    EXPECT_EQ(DuplicateListRows::lineSpan(1, 8), (std::pair<int, int>{6, 8}));

    // Header: padding, header, spacing; lines: tile and spacing, the last closing the card.
    EXPECT_EQ(rows.height(0), 12 + 20 + 16);
    EXPECT_EQ(rows.height(1), 64 + 10);
    EXPECT_EQ(rows.height(3), 64 + 12 + 12);
}

TEST(DuplicateListRows, ExpandingOnlyMattersAbovePreviewCap)
{
    struct Case {
        int count;
        bool expanded;
        int shown;
    };
    const Case cases[] = {{8, false, 8}, {9, false, 8}, {9, true, 9}, {1000, true, 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(DuplicateListRows::shownCount(c.count, c.expanded), c.shown) << c.count;
    DuplicateListRows rows;
    rows.rebuild({1000}, {true});
    EXPECT_EQ(rows.rowCount(), 1 + 167);
}

} // namespace
