#include "viewer/PictureGeometry.h"

#include <gtest/gtest.h>

namespace {

void expectNear(const QRectF& actual, const QRectF& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << what;
}

} // namespace

TEST(PictureGeometry, QuarterTurnsRoundHalvesAwayFromZero)
{
    const std::pair<double, int> cases[] = {{0, 0},    {90, 1},   {180, 2}, {270, 3}, {360, 4}, {450, 5},
                                            {45, 1},   {44.9, 0}, {135, 2}, {-90, 1}, {-45, 1}, {-44, 0}};
    for (const auto& [degrees, turns] : cases) {
        EXPECT_EQ(PictureGeometry::quarterTurns(degrees), turns) << degrees;
        EXPECT_EQ(PictureGeometry::isOnSide(degrees), turns % 2 == 1) << degrees;
    }
}

TEST(PictureGeometry, EveryQuarterTurnFitsTheAreaAtZoomOne)
{
    // A 400 x 200 picture in a 400 x 200 area: upright it fills the area; on its side it is
    // fitted into 200 x 400 first (200 x 100), so after turning it stands 100 x 200 in the middle.
    const QSizeF picture(400, 200);
    const QSizeF area(400, 200);
    const QRectF upright(0, 0, 400, 200);
    const QRectF onSide(150, 0, 100, 200);
    for (int turns = 0; turns <= 8; ++turns) {
        const double degrees = 90.0 * turns;
        const QRectF covered = PictureGeometry::coveredRect(picture, area, degrees, 1, {});
        expectNear(covered, turns % 2 ? onSide : upright, std::to_string(turns) + " turns");
    }
}

TEST(PictureGeometry, ZoomScalesAboutTheCentreAndOffsetMovesIt)
{
    const QSizeF picture(300, 300);
    const QSizeF area(600, 300);
    expectNear(PictureGeometry::coveredRect(picture, area, 0, 1, {}), {150, 0, 300, 300}, "fit");
    expectNear(PictureGeometry::coveredRect(picture, area, 0, 2, {}), {0, -150, 600, 600}, "zoom 2");
    expectNear(PictureGeometry::coveredRect(picture, area, 90, 2, {25, -10}), {25, -160, 600, 600}, "turned, moved");
}

TEST(PictureGeometry, TallPictureOnItsSideUsesTheWideFrame)
{
    // 100 x 400 in 800 x 200: upright it is 50 x 200; on its side it fits 200 x 800 as
    // 200 x 800 and lies across the area as 800 x 200.
    EXPECT_EQ(PictureGeometry::fittedSize({100, 400}, {800, 200}, 0), QSizeF(50, 200));
    EXPECT_EQ(PictureGeometry::fittedSize({100, 400}, {800, 200}, 270), QSizeF(200, 800));
    expectNear(PictureGeometry::coveredRect({100, 400}, {800, 200}, 270, 1, {}), {0, 0, 800, 200}, "270");
}

TEST(PictureGeometry, EmptyPictureOrAreaHasNoSize)
{
    EXPECT_TRUE(PictureGeometry::fittedSize({}, {100, 100}, 0).isEmpty());
    EXPECT_TRUE(PictureGeometry::fittedSize({100, 100}, {0, 100}, 0).isEmpty());
}
