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
