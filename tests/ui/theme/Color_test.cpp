#include "ui/theme/Color.h"
#include "ui/theme/Palette.h"

#include <gtest/gtest.h>

namespace {

struct HexCase {
    const char16_t* text;
    QRgb expected;
};

class ColorFromHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(ColorFromHex, readsTheLowest24BitsAsOpaqueSrgb)
{
    const QColor color = Color::fromHex(GetParam().text);
    EXPECT_EQ(color.rgba(), GetParam().expected) << QString::fromUtf16(GetParam().text).toStdString();
    EXPECT_EQ(color.alpha(), 255);
    EXPECT_EQ(color, QColor::fromRgb(GetParam().expected)); // equality also compares the colour model
}

INSTANTIATE_TEST_SUITE_P(Table, ColorFromHex, ::testing::Values(
    HexCase{u"5B5CF6", 0xFF5B5CF6},
    HexCase{u"#5B5CF6", 0xFF5B5CF6},
    HexCase{u"  5b5cf6\n", 0xFF5B5CF6},
    HexCase{u"\t#5b5CF6 ", 0xFF5B5CF6},
    HexCase{u"5B#5C#F6", 0xFF5B5CF6},        // every number sign goes, wherever it stands
    HexCase{u"0x5B5CF6", 0xFF5B5CF6},
    HexCase{u"0X5b5cf6", 0xFF5B5CF6},
    HexCase{u"", 0xFF000000},
    HexCase{u"###", 0xFF000000},
    HexCase{u"zebra", 0xFF000000},
    HexCase{u"FFF", 0xFF000FFF},             // three digits are one number, not a short form
    HexCase{u"80FF0000", 0xFFFF0000},        // the alpha digits are dropped
    HexCase{u"12345G78", 0xFF012345},        // reading stops at the first non-digit
    HexCase{u"FFFFFFFFFFFFFFFFFF00", 0xFFFFFFFF} // overflow saturates
));

TEST(Palette, colorsAreTheTableValuesAndStable)
{
    EXPECT_EQ(Palette::windowBackground().rgb(), 0xFFF5F7FB);
    EXPECT_EQ(Palette::accent().rgb(), 0xFF5B5CF6);
    EXPECT_EQ(Palette::warning().rgb(), 0xFFF59E0B);
    EXPECT_EQ(Palette::fieldBackground().rgb(), 0xFFF3F5FB);
    // One value per process: the same object on every use.
    EXPECT_EQ(&Palette::border(), &Palette::border());
}

TEST(Palette, accentGradientRunsCornerToCorner)
{
    const QLinearGradient gradient = Palette::accentGradient(QRectF(10, 20, 100, 50));
    EXPECT_EQ(gradient.start(), QPointF(10, 20));
    EXPECT_EQ(gradient.finalStop(), QPointF(110, 70));
    ASSERT_EQ(gradient.stops().size(), 2);
    EXPECT_EQ(gradient.stops().first().second.rgb(), 0xFF6A5CFF);
    EXPECT_EQ(gradient.stops().last().second, Palette::accent());
}

} // namespace
