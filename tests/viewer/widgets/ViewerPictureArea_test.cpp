#include "viewer/ViewerPictureArea.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

// The picture is drawn without the well's clip wherever that clip would cut nothing; these
// cases keep the clip where it does.
TEST(ViewerPictureAreaTest, ThePictureFillsItsPlaceButNeverTheWellsRoundedCorners)
{
    const QColor red(220, 30, 30);
    QImage solid(64, 48, QImage::Format_ARGB32_Premultiplied);
    solid.fill(red);
    struct Case {
        const char* name;
        QSize area;
        double zoom;
    };
    const Case cases[] = {
        {"narrower than the area, clear of the corners", QSize(600, 400), 1},
        {"the area's own shape, reaching into the corners", QSize(600, 450), 1},
        {"zoomed in over the whole area", QSize(600, 400), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerPictureArea area;
        area.resize(c.area);
        area.show();
        area.setImage(solid);
        area.setView({c.zoom, 0, {}}, false);
        // Once with the quick first paint, once with the smooth copy a worker makes.
        for (int pass = 0; pass < 2; ++pass) {
            const QImage shot = area.grab().toImage();
            EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), red) << pass;
            EXPECT_NE(shot.pixelColor(1, 1), red) << pass;
            EXPECT_NE(shot.pixelColor(shot.width() - 2, shot.height() - 2), red) << pass;
            QTest::qWait(200);
        }
    }
}

// Under an opaque picture the well is left out; around it, and under a picture that lets it
// show through, the well must still be there.
TEST(ViewerPictureAreaTest, TheWellShowsAroundAPictureAndThroughATranslucentOne)
{
    const QSize size(600, 400);
    ViewerPictureArea empty;
    empty.resize(size);
    empty.show();
    const QImage bare = empty.grab().toImage();
    const QPoint margin(10, 200); // a 4:3 picture fitted to the height leaves the sides free
    const QPoint centre(300, 200);

    struct Case {
        const char* name;
        QColor colour;
    };
    for (const Case c : {Case{"opaque", QColor(220, 30, 30)}, Case{"translucent", QColor(220, 30, 30, 128)}}) {
        SCOPED_TRACE(c.name);
        QImage picture(64, 48, QImage::Format_ARGB32_Premultiplied);
        picture.fill(c.colour);
        ViewerPictureArea area;
        area.resize(size);
        area.show();
        area.setImage(picture);
        area.grab();
        QTest::qWait(300); // the smooth copy, made by a worker, is drawn from now on
        const QImage shot = area.grab().toImage();
        EXPECT_EQ(shot.pixel(margin), bare.pixel(margin));
        const QColor under = bare.pixelColor(centre);
        const double alpha = c.colour.alphaF();
        const QColor expected = QColor::fromRgbF(c.colour.redF() * alpha + under.redF() * (1 - alpha),
                                                 c.colour.greenF() * alpha + under.greenF() * (1 - alpha),
                                                 c.colour.blueF() * alpha + under.blueF() * (1 - alpha));
        const QColor seen = shot.pixelColor(centre);
        EXPECT_NEAR(seen.red(), expected.red(), 2);
        EXPECT_NEAR(seen.green(), expected.green(), 2);
        EXPECT_NEAR(seen.blue(), expected.blue(), 2);
    }
}
