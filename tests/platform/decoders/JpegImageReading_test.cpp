/*
 * Decodes generated JPEGs with ImageDecoder::decodeScaled and holds the result, pixel by pixel,
 * against what QImageReader makes of the same file and bounds. Ordinary pictures come from
 * QImageWriter and are then copied and tagged with an orientation, while a CMYK picture is written
 * straight through libjpeg and checked against known colours. The last test follows the buffers
 * that DecodeScratch keeps between images. That store outlives a single test, so its byte count is
 * read first and compared with later readings.
 */
#include "platform/decoders/DecodeScratch.h"
#include "platform/decoders/ImageDecoder.h"

#include "platform/ImageFixtures.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdio>

#include <jpeglib.h>

using namespace ImageFixtures;

namespace {

// Detail everywhere, and no symmetry, so a wrong turn, mirror or scale shows in the pixels.
QImage detailed(QSize size, bool grey)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Red grows with x and green with y, so position can be read from colour. At width
            // 640, x = 320 gives 320 * 255 / 640 = 127. Blue changes in blocks of 7 by 5 pixels:
            // at (14, 10) it is 2 * 37 + 2 * 11 = 96, and the modulo keeps it within a byte.
            const int r = (x * 255) / size.width();
            const int g = (y * 255) / size.height();
            const int b = ((x / 7) * 37 + (y / 5) * 11) % 256;
            image.setPixel(x, y, grey ? qRgb(r, r, r) : qRgb(r, g, b));
        }
    // The conversion hands the writer a one-channel image, so the grey kind exercises a different
    // kind of JPEG from colour pixels that happen to be equal.
    return grey ? image.convertToFormat(QImage::Format_Grayscale8) : image;
}

// What Qt's own JPEG reader makes of the file at the size asked for.
QImage qtReading(const QString& path, QSize bounds)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Rotate90 is a single bit that Rotate270 and the two mirrored quarter turns also carry, so
    // this test is true for all four orientations that swap width and height.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize stored = reader.size();
    // The bounds apply to the picture as seen, but the reader scales before it turns. A 640 x 400
    // file with a quarter turn is seen as 400 x 640; bounds of 80 x 80 give 50 x 80, which has to
    // be handed over as 80 x 50. Without the second transpose the picture would be squashed.
    const QSize target = ImageDecoder::fitWithin(turned ? stored.transposed() : stored, bounds);
    reader.setScaledSize(turned ? target.transposed() : target);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Finds the worst single channel, not a sum: (10, 20, 30) against (11, 18, 30) gives 2. Both
// images are indexed with the size of the first, so callers must check that the sizes are equal
// beforehand. An empty image gives 0.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// Uses libjpeg directly to control the four stored channels. Returns false when the file can't be
// opened or closed properly.
bool writeCmykJpeg(const QString& path, QSize size)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info {};
    jpeg_error_mgr error {};
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // an error through it. Both structures must live until the compressor is destroyed.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // The defaults depend on in_color_space, so that is set first. For CMYK input they keep four
    // components in the file and turn on the Adobe marker.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // No ink on the left half, full cyan on the right, stored inverted as Adobe's files are.
    std::vector<JSAMPLE> row(size_t(size.width()) * 4);
    for (int x = 0; x < size.width(); ++x) {
        // Inverted means that 255 is no ink and 0 is full ink. The left half is therefore 255 in
        // all four channels, which is white, and the right half has 0 in the first, which is cyan.
        const bool cyan = x >= size.width() / 2;
        row[size_t(x) * 4 + 0] = cyan ? 0 : 255;
        row[size_t(x) * 4 + 1] = 255;
        row[size_t(x) * 4 + 2] = 255;
        row[size_t(x) * 4 + 3] = 255;
    }
    // jpeg_write_scanlines advances next_scanline itself. The picture is the same from top to
    // bottom, so one row buffer serves for all lines.
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    // Finishing needs all the rows written and flushes the last data to the file, so it comes
    // before the close. The result of fclose then reveals a write that failed late.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

} // namespace

TEST(JpegImageReadingTest, MatchesQtsReaderForEveryOrientationKindAndSize)
{
    QTemporaryDir dir;
    struct Kind {
        const char* name;
        bool grey;
        bool progressive;
    };
    for (const Kind kind : {Kind{"colour", false, false}, Kind{"grey", true, false}, Kind{"progressive", false, true}}) {
        const QString plain = dir.filePath(QStringLiteral("%1.jpg").arg(QLatin1String(kind.name)));
        QImageWriter writer(plain);
        writer.setQuality(92);
        writer.setProgressiveScanWrite(kind.progressive);
        // One encoding serves all eight orientations. The copies differ in their orientation tag
        // and not in compression, so a difference between them comes from how the tag is handled.
        ASSERT_TRUE(writer.write(detailed(QSize(640, 400), kind.grey)));
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const QString path = dir.filePath(QStringLiteral("%1-%2.jpg").arg(QLatin1String(kind.name)).arg(orientation));
            ASSERT_TRUE(QFile::copy(plain, path));
            ASSERT_TRUE(setExifOrientation(path, orientation));
            // Whole, one eighth exactly, and sizes between the reductions libjpeg offers.
            for (const QSize bounds : {QSize(1000, 1000), QSize(80, 80), QSize(300, 300), QSize(97, 500)}) {
                SCOPED_TRACE(QStringLiteral("%1, orientation %2, bounds %3 x %4")
                                 .arg(QLatin1String(kind.name))
                                 .arg(orientation)
                                 .arg(bounds.width())
                                 .arg(bounds.height())
                                 .toStdString());
                const auto ours = ImageDecoder::decodeScaled(path, bounds);
                const QImage qts = qtReading(path, bounds);
                ASSERT_TRUE(ours.has_value());
                // A fatal check, because largestDifference would read outside the second image if
                // it were smaller.
                ASSERT_EQ(ours->size(), qts.size());
                EXPECT_EQ(ours->format(), QImage::Format_ARGB32_Premultiplied);
                // Two decoders may round differently while converting and scaling, so a channel
                // may be off by up to 2 of 255. A wrong turn or mirror of the colour pattern gives
                // far larger differences.
                EXPECT_LE(largestDifference(*ours, qts), 2);
            }
        }
    }
}

TEST(JpegImageReadingTest, CmykFilesAreLeftToQtsReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cmyk.jpg");
    ASSERT_TRUE(writeCmykJpeg(path, QSize(64, 32)));
    const auto image = ImageDecoder::decodeScaled(path, QSize(32, 32));
    ASSERT_TRUE(image.has_value());
    // 64 x 32 within 32 x 32 is limited by its width, which halves both sides. The colour edge
    // moves from x = 32 to x = 16, so the samples at x = 4 and x = 28 lie well away from pixels
    // where the two halves blend.
    EXPECT_EQ(image->size(), QSize(32, 16));
    EXPECT_TRUE(near(image->pixelColor(4, 8), Qt::white)) << image->pixelColor(4, 8).name().toStdString();
    EXPECT_TRUE(near(image->pixelColor(28, 8), QColor(0, 255, 255))) << image->pixelColor(28, 8).name().toStdString();
}

TEST(DecodeScratchTest, FreedBuffersAreUsedAgainWithinTheLimit)
{
    const QSize size(1024, 512); // 2 MB of ARGB32
    const qsizetype before = DecodeScratch::keptBytes();
    const uchar* first = nullptr;
    {
        QImage image = DecodeScratch::image(size, QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(image.isNull());
        // The address is kept after the image is gone just to be compared with later ones; it must
        // not be read through.
        first = image.constBits();
    }
    EXPECT_GE(DecodeScratch::keptBytes(), before + 2 * 1024 * 1024);
    // The same size again takes the kept buffer; a copy keeps it in use until it goes too.
    {
        QImage again = DecodeScratch::image(size, QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(again.constBits(), first);
        const QImage copy = again;
        // QImage shares its pixels between copies, so clearing one leaves the other holding the
        // buffer. The buffer may go back to the store only with the last of them.
        again = QImage();
        EXPECT_EQ(copy.constBits(), first);
    }
    // Small pictures are not kept; many large ones keep at most the limit.
    const qsizetype keptNow = DecodeScratch::keptBytes();
    // 100 x 100 pixels take 40,000 bytes. The temporary image dies at the end of this statement,
    // so the next line sees the count after its release.
    EXPECT_FALSE(DecodeScratch::image(QSize(100, 100), QImage::Format_ARGB32_Premultiplied).isNull());
    EXPECT_EQ(DecodeScratch::keptBytes(), keptNow);
    {
        // All forty images are alive together, so none can take over another's buffer. They need
        // over 80 MB between them and are released at once when the vector goes, which puts the
        // limit to the test. The lower bound below shows that reaching it does not empty the
        // store.
        std::vector<QImage> many;
        for (int i = 0; i < 40; ++i)
            many.push_back(DecodeScratch::image(QSize(1024 + i, 512), QImage::Format_ARGB32_Premultiplied));
    }
    EXPECT_LE(DecodeScratch::keptBytes(), DecodeScratch::keptBytesLimit);
    EXPECT_GT(DecodeScratch::keptBytes(), DecodeScratch::keptBytesLimit / 2);
}
