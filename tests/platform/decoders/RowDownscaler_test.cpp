/*
 * Feeds small hand-made pictures, row by row from the top, through a RowDownscaler and compares
 * its result with averages worked out by hand. The source and target sizes are fixed when the
 * scaler is made, and the result is taken after the last row. A final case adds up a very large
 * picture to show that the totals stay exact.
 */
#include "platform/decoders/RowDownscaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QRgb grey(int value, int alpha = 255)
{
    return qRgba(value, value, value, alpha);
}

// The rows must not be empty and must all be as wide as the first, since addRow gets a bare
// pointer with no length.
QImage scaled(const std::vector<std::vector<QRgb>>& rows, QSize target)
{
    RowDownscaler scaler(QSize(int(rows.front().size()), int(rows.size())), target);
    for (const std::vector<QRgb>& row : rows)
        scaler.addRow(row.data());
    return scaler.result();
}

} // namespace

TEST(RowDownscalerTest, EachResultPixelIsTheAverageOfTheAreaItCovers)
{
    struct Case {
        const char* what;
        std::vector<std::vector<QRgb>> rows;
        QSize target;
        std::vector<std::vector<QRgb>> expected;
    };
    // With three columns into two, a result pixel covers 1.5 source columns: (0 + 90 / 2) / 1.5 =
    // 30 and (90 / 2 + 180) / 1.5 = 150. Both ways, the area is 2.25 and the shared corner counts
    // a quarter: (0 + 45 + 45 + 22.5) / 2.25 = 50.
    const std::vector<Case> cases = {
        {"halves", {{grey(0), grey(100), grey(200), grey(40)}}, {2, 1}, {{grey(50), grey(120)}}},
        // Three columns into two: the middle one is split half and half.
        {"a column split between two", {{grey(0), grey(90), grey(180)}}, {2, 1}, {{grey(30), grey(150)}}},
        {"a row split between two", {{grey(0)}, {grey(90)}, {grey(180)}}, {1, 2}, {{grey(30)}, {grey(150)}}},
        {"both ways",
         {{grey(0), grey(90), grey(180)}, {grey(90), grey(90), grey(90)}, {grey(180), grey(90), grey(0)}},
         {2, 2},
         {{grey(50), grey(130)}, {grey(130), grey(50)}}},
        {"the same size", {{grey(7), grey(9)}}, {2, 1}, {{grey(7), grey(9)}}},
        // Premultiplied pixels averaged as they are: half-covered red over nothing.
        {"alpha", {{qRgba(200, 0, 0, 200), qRgba(0, 0, 0, 0)}}, {1, 1}, {{qRgba(100, 0, 0, 100)}}},
        {"each channel on its own", {{qRgba(10, 20, 30, 40), qRgba(30, 60, 90, 120)}}, {1, 1}, {{qRgba(20, 40, 60, 80)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = scaled(c.rows, c.target);
        ASSERT_EQ(image.size(), c.target);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        // For this format pixel() returns the stored premultiplied value, so the alpha case
        // compares without any conversion.
        for (int y = 0; y < c.target.height(); ++y)
            for (int x = 0; x < c.target.width(); ++x)
                EXPECT_EQ(image.pixel(x, y), c.expected[size_t(y)][size_t(x)]) << x << "," << y;
    }
}

TEST(RowDownscalerTest, AGreatReductionKeepsItsColourExactly)
{
    // 4,000 x 3,000 rows of one colour into one pixel: sums of twelve million values, no drift.
    const std::vector<QRgb> row(4000, qRgba(101, 57, 13, 255));
    RowDownscaler scaler(QSize(4000, 3000), QSize(1, 1));
    for (int y = 0; y < 3000; ++y)
        scaler.addRow(row.data());
    EXPECT_EQ(scaler.result().pixel(0, 0), qRgba(101, 57, 13, 255));
}
