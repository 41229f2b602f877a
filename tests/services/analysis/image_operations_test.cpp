/*
 * Checks the pixel operations under the image analysis: scaling down, cropping a face, reading
 * grey values and computing the two fingerprints. The images are drawn in code so that each
 * expected size, origin and bit can be worked out by hand. Bad input, such as a null image or a
 * box outside it, must give an empty optional rather than an image. The last test pins exact
 * fingerprints, for a drawn pattern and for a real photo.
 */
#include "services/FaceFixtures.h"

#include "services/analysis/ImageAnalysis.h"

#include <QColor>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Every pixel a different colour, so a crop's origin and size can be read from its pixels.
QImage coordinates(int width, int height)
{
    // Red holds x and green holds y, so both must stay below 256. The pixels are opaque, so the
    // premultiplied format stores them unchanged.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 7));
    return image;
}

} // namespace

TEST(Downscaled, SizesRoundHalfAwayFromZeroAndNeverBelowOnePixel)
{
    // The limit applies to the longer side, whichever it is, and the other side follows the same
    // ratio: 1024 x 600 at 512 halves to 512 x 300.
    struct Case { int width, height, max, expectedWidth, expectedHeight; };
    const Case cases[] = {
        {1024, 600, 512, 512, 300},
        {2000, 1, 512, 512, 1},   // 0.256 rounds to 0, raised to 1
        {25, 1000, 100, 3, 100},  // 2.5 rounds away from zero, not to even
        {600, 1024, 512, 300, 512},
    };
    for (const Case& c : cases) {
        const auto scaled = downscaled(filled(c.width, c.height, Qt::gray), c.max);
        ASSERT_TRUE(scaled) << c.width << "x" << c.height;
        EXPECT_EQ(scaled->size(), QSize(c.expectedWidth, c.expectedHeight)) << c.width << "x" << c.height;
    }
}

TEST(Downscaled, ImageWithinTheLimitIsPassedOnWithoutACopy)
{
    const QImage image = filled(512, 300, Qt::gray);
    const auto same = downscaled(image, 512);
    ASSERT_TRUE(same);
    // An equal cache key means the two images share their pixels; a deep copy would have a key of
    // its own.
    EXPECT_EQ(same->cacheKey(), image.cacheKey());
    EXPECT_FALSE(downscaled(QImage(), 512));
}

TEST(CropFace, ConvertsTheBottomLeftBoxAndAddsTheMargin)
{
    const QImage image = coordinates(200, 100);
    // 40 x 20 pixels with its top-left corner at (100, 30) in image rows.
    const QRectF box(0.5, 0.5, 0.2, 0.2);
    const auto crop = cropFace(image, box, 0.2);
    ASSERT_TRUE(crop);
    // The margin is a fifth of each side, added at both ends: 40 + 2 * 8 = 56 and 20 + 2 * 4 = 28.
    // The origin moves from (100, 30) to (92, 26).
    EXPECT_EQ(crop->size(), QSize(56, 28));
    EXPECT_EQ(crop->pixel(0, 0), qRgb(92, 26, 7));

    const auto tight = cropFace(image, box, 0.0);
    ASSERT_TRUE(tight);
    EXPECT_EQ(tight->size(), QSize(40, 20));
    EXPECT_EQ(tight->pixel(0, 0), qRgb(100, 30, 7));
}

TEST(CropFace, WidensFractionalEdgesToWholePixels)
{
    const QImage image = coordinates(100, 100);
    // x from 10.5 to 20.3, y from 30.2 to 39.9 (top-left origin).
    const QRectF box(0.105, 1 - 0.399, 0.098, 0.097);
    const auto crop = cropFace(image, box, 0.0);
    ASSERT_TRUE(crop);
    // Edges go outwards: 10.5 to 20.3 becomes 10 to 21, which is 11 columns, and 30.2 to 39.9
    // becomes 30 to 40, which is 10 rows.
    EXPECT_EQ(crop->size(), QSize(11, 10));
    EXPECT_EQ(crop->pixel(0, 0), qRgb(10, 30, 7));
}

TEST(CropFace, BorderFacesAreClippedAndOutsideOnesGiveNothing)
{
    const QImage image = coordinates(100, 100);
    // Reaches 10 pixels past the left and bottom edges.
    const auto border = cropFace(image, QRectF(-0.1, -0.1, 0.3, 0.3), 0.0);
    ASSERT_TRUE(border);
    // Both sides run from -10 to 20 pixels, of which 20 lie inside. Counted from the top, the
    // bottom 20 rows start at row 80.
    EXPECT_EQ(border->size(), QSize(20, 20));
    EXPECT_EQ(border->pixel(0, 0), qRgb(0, 80, 7));

    // The margin of 2 pixels does not bring either of these two boxes back inside the image. A NaN
    // coordinate and a null image must end the same way.
    EXPECT_FALSE(cropFace(image, QRectF(1.2, 0.2, 0.1, 0.1), 0.2));
    EXPECT_FALSE(cropFace(image, QRectF(0.2, -0.5, 0.1, 0.1), 0.2));
    EXPECT_FALSE(cropFace(image, QRectF(qQNaN(), 0.2, 0.1, 0.1), 0.2));
    EXPECT_FALSE(cropFace(QImage(), QRectF(0.2, 0.2, 0.1, 0.1), 0.2));
}

TEST(GrayscalePixels, TopRowFirstAndTransparencyReadsAsBlack)
{
    QImage image = filled(20, 20, Qt::transparent);
    // The painter is a temporary that ends with this statement, so the image is free to be read on
    // the next line.
    QPainter(&image).fillRect(0, 0, 20, 10, Qt::white);
    const auto grey = grayscalePixels(image, 4, 4);
    ASSERT_TRUE(grey);
    ASSERT_EQ(grey->size(), 16);
    // QByteArray holds plain char, which may be signed; without the cast, 255 could read as -1.
    EXPECT_EQ(uchar(grey->at(0)), 255);
    EXPECT_EQ(uchar(grey->at(15)), 0);
    EXPECT_FALSE(grayscalePixels(image, 0, 4));
    EXPECT_FALSE(grayscalePixels(QImage(), 4, 4));
}

TEST(PerceptualHash, BitsFollowRowsAndColumns)
{
    EXPECT_EQ(perceptualHash(filled(300, 200, QColor(128, 128, 128))), 0u);

    // Every row falls strictly from left to right: all 64 bits.
    QImage falling(9, 8, QImage::Format_ARGB32_Premultiplied);
    // The image is already 9 x 8: nine columns give eight neighbouring pairs per row, and eight
    // rows give 64 bits. Each step to the right is 25 darker, from 250 down to 50.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x)
            falling.setPixel(x, y, qRgb(250 - 25 * x, 250 - 25 * x, 250 - 25 * x));
    EXPECT_EQ(perceptualHash(falling), ~quint64(0));

    // Only the top row falls: the low byte; only the leftmost pair of the bottom row: bit 56.
    QImage partial = filled(9, 8, Qt::black);
    for (int x = 0; x < 9; ++x)
        partial.setPixel(x, 0, qRgb(250 - 25 * x, 250 - 25 * x, 250 - 25 * x));
    partial.setPixel(0, 7, qRgb(200, 200, 200));
    // The bit number is 8 * row + column, so the first pair of row 7 is bit 56. Black next to
    // black is no fall and leaves its bit clear.
    EXPECT_EQ(perceptualHash(partial), quint64(0xff) | (quint64(1) << 56));
}

TEST(DuplicateHash, DependsOnlyOnTheGreyGrid)
{
    // The first two are the same colour at different sizes and must agree; the third has only a
    // little more green, enough to change its grey.
    const auto a = duplicateHash(filled(64, 64, QColor(10, 200, 30)));
    const auto b = duplicateHash(filled(100, 37, QColor(10, 200, 30)));
    const auto c = duplicateHash(filled(64, 64, QColor(10, 220, 30)));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->toStdString(), b->toStdString());
    EXPECT_NE(a->toStdString(), c->toStdString());
    EXPECT_EQ(a->size(), 64);
    EXPECT_EQ(*a, a->toLower());
}

TEST(HexString, TwoLowercaseDigitsPerByte)
{
    // The bytes 00 and 0f need their leading zero, and ab and ff are negative as signed char, so
    // they show whether the sign leaks into the digits.
    EXPECT_EQ(hexString(QByteArray::fromHex("00ab0f7fff")), QStringLiteral("00ab0f7fff"));
    EXPECT_EQ(hexString({}), QString());
}

// Stored fingerprints are compared with new ones, so the grey conversion and the scaling
// must not drift between versions: these values were recorded when they were fixed.
TEST(Fingerprints, GoldenValues)
{
    QImage gradient(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            gradient.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * x + 3 * y) % 256, (y * 29) % 256));
    // A missing hash becomes an empty string here and fails the comparison, instead of an empty
    // optional being read.
    EXPECT_EQ(duplicateHash(gradient).value_or(QString()).toStdString(), "9196ae72c6a914c6770bbaff1c527c79e2083310f0dd699d816c38911dc3851a");
    EXPECT_EQ(perceptualHash(gradient).value_or(0), 10058321677805599400ull);

    // A photo that can't be loaded ends as a null image and is caught by the assertion, so it
    // isn't mistaken for a changed hash.
    const QImage photo = downscaled(QImage(demoPhotoPath(1)), 512).value_or(QImage());
    ASSERT_FALSE(photo.isNull());
    EXPECT_EQ(duplicateHash(photo).value_or(QString()).toStdString(), "43016e800f7d07eb1a7f678c69e235cb61b7519a8ea0e83a452b4bf236a9d68d");
    EXPECT_EQ(perceptualHash(photo).value_or(0), 7093825433201053316ull);
}
