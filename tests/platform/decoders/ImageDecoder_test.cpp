/*
 * Decodes generated pictures of many formats through ImageDecoder and checks size, colour,
 * orientation and refusal of bad input. Fixtures write a pattern with known colours to a temporary
 * directory, and colorAt() samples the result at relative positions, so the same check serves at
 * several sizes. Later tests look at how the work is done: whether a file is whole, whether
 * row-by-row PNG scaling matches Qt, and whether a decode takes its memory from the shared
 * DecodeByteBudget. That budget is common state, so the test that fills it must hand it back.
 */
#include "platform/decoders/ImageDecoder.h"

#include "platform/decoders/DecodeByteBudget.h"
#include "platform/decoders/DecoderBackends.h"

#include "platform/ImageFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <png.h>
#include <sys/stat.h>

using namespace ImageFixtures;

namespace {

// Each test gets a fresh fixture and so an empty directory, which is deleted with its files
// afterwards.
class ImageDecoderTest : public ::testing::Test {
protected:
    QString pathFor(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

QColor colorAt(const QImage& image, double fx, double fy)
{
    // fx and fy run from 0 to 1 and map onto the last index, not the size, so 1 is still inside:
    // 0.9 across 48 pixels gives int(42.3) = 42.
    return image.pixelColor(int(fx * (image.width() - 1)), int(fy * (image.height() - 1)));
}

// The pattern with soft edges and, where `alpha`, transparency growing to the right, so
// that every channel of a scaled picture is worth comparing.
QImage softPattern(QSize size, bool alpha)
{
    QImage image = pattern(size).convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 220, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(size.width() * 0.3, size.height() * 0.2, size.width() * 0.45, size.height() * 0.5));
    // The painter has to let go of the image before pixels are written to it directly.
    painter.end();
    if (alpha)
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                // Falls from 255 at the left edge; at x = 149 of 150 it is 255 - 253 = 2, so no
                // column becomes fully transparent.
                c.setAlpha(255 - 255 * x / image.width());
                image.setPixelColor(x, y, c);
            }
    return image;
}

// An interlaced RGBA PNG, which Qt's writer never makes.
bool writeInterlacedPng(const QString& path, const QImage& source)
{
    // This format's byte order in memory is R, G, B, A, as an 8-bit RGBA PNG row wants it, so the
    // rows go to libpng unconverted.
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Pointers into image, which therefore has to live until the write is over.
    std::vector<png_bytep> rows;
    for (int y = 0; y < image.height(); ++y)
        rows.push_back(const_cast<png_bytep>(image.constScanLine(y)));
    // volatile because it is changed between setjmp and a possible longjmp; otherwise its value
    // would be indeterminate after the jump.
    volatile bool written = false;
    // Zero on the direct call. A libpng error jumps back here with a non-zero value, skips the
    // body and still reaches the cleanup below.
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGBA,
                     PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return written;
}

} // namespace

TEST_F(ImageDecoderTest, EveryListedExtensionDecodesScaledWithItsStoredSize)
{
    const QImage source = pattern(QSize(96, 64));
    const QStringList extensions = {"jpg", "jpeg", "png", "heic", "heif", "tiff", "tif", "bmp", "gif", "avif",
                                    "webp", "cr2", "cr3", "nef", "arw", "raf", "dng", "orf", "rw2"};
    // Upper-case names also show that the extension is matched without regard to case.
    for (const QString& extension : extensions) {
        SCOPED_TRACE(extension.toStdString());
        // RAW: no encoder for the camera formats exists here, so each RAW name holds the same
        // DNG; LibRaw reads by content, and this proves every RAW name reaches it.
        const QString path = pathFor("photo." + extension.toUpper());
        QString error;
        ASSERT_TRUE(write(path, source, &error)) << error.toStdString();

        EXPECT_EQ(ImageDecoder::storedPixelSize(path), QSize(96, 64));
        const auto image = ImageDecoder::decodeScaled(path, QSize(48, 48));
        ASSERT_TRUE(image.has_value());
        // 96 x 64 into 48 x 48 is limited by the width: factor 0.5, hence 48 x 32.
        EXPECT_EQ(image->size(), QSize(48, 32));
        EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(near(colorAt(*image, 0.1, 0.1), patternRed)) << colorAt(*image, 0.1, 0.1).name().toStdString();
        EXPECT_TRUE(near(colorAt(*image, 0.5, 0.5), patternBlue)) << colorAt(*image, 0.5, 0.5).name().toStdString();
        EXPECT_TRUE(near(colorAt(*image, 0.9, 0.9), patternGreen)) << colorAt(*image, 0.9, 0.9).name().toStdString();
        // Bounds above the image: full size (for RAW, the path without half-size decoding).
        const auto whole = ImageDecoder::decodeScaled(path, QSize(200, 200));
        ASSERT_TRUE(whole.has_value());
        EXPECT_EQ(whole->size(), QSize(96, 64));
        EXPECT_TRUE(near(colorAt(*whole, 0.1, 0.1), patternRed));
    }
}

TEST_F(ImageDecoderTest, EachReaderAsksBeforeDecodingWithTheStoredSize)
{
    // One file per reader: Qt's, libheif and LibRaw.
    for (const QString name : {"photo.jpg", "photo.heic", "photo.dng"}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = pathFor(name);
        QString error;
        ASSERT_TRUE(write(path, pattern(QSize(96, 64)), &error)) << error.toStdString();
        // Answering false must stop the decode and give no image, though the file is good; true
        // lets the same file through.
        for (const bool proceed : {false, true}) {
            QList<std::optional<QSize>> asked;
            const auto image = ImageDecoder::decodeScaled(path, QSize(48, 48), [&](std::optional<QSize> stored) {
                asked << stored;
                return proceed;
            });
            // One entry: asked once per decode, with the unscaled size and not the 48-pixel
            // bounds.
            EXPECT_EQ(asked, QList<std::optional<QSize>>{QSize(96, 64)});
            EXPECT_EQ(image.has_value(), proceed);
        }
    }
}

TEST_F(ImageDecoderTest, OrientationIsAppliedToTheImageButNotToTheStoredSize)
{
    const QImage source = pattern(QSize(96, 64));
    // A function per format, because the orientation is stored differently: patched into the EXIF
    // data for JPEG and TIFF, given to the writer for HEIF and DNG.
    struct Case {
        QString name;
        std::function<bool(const QString&)> make;
    };
    const std::vector<Case> cases = {
        {"turned.jpg", [&](const QString& p) { return write(p, source) && setExifOrientation(p, 6); }},
        {"turned.tiff", [&](const QString& p) { return write(p, source) && setExifOrientation(p, 6); }},
        {"turned.heic", [&](const QString& p) { return writeHeif(p, source, false, 6); }},
        {"turned.dng", [&](const QString& p) { return writeDng(p, source, 6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = pathFor(c.name);
        ASSERT_TRUE(c.make(path));
        // libheif's writer here records the turned size as the coded one, so a HEIF made
        // here cannot show the difference; the others can.
        if (!c.name.endsWith(".heic")) {
            // This is the size before turning, unlike that of the decoded image below.
            EXPECT_EQ(ImageDecoder::storedPixelSize(path), QSize(96, 64));
        }
        // Orientation 6 turns the picture a quarter clockwise: the stored top-left corner
        // ends up top-right, and a 96 x 64 image stands 64 x 96.
        const auto image = ImageDecoder::decodeScaled(path, QSize(48, 48));
        ASSERT_TRUE(image.has_value());
        // Bounds apply to the turned picture: 64 x 96 at factor 0.5.
        EXPECT_EQ(image->size(), QSize(32, 48));
        EXPECT_TRUE(near(colorAt(*image, 0.9, 0.1), patternRed)) << colorAt(*image, 0.9, 0.1).name().toStdString();
        EXPECT_TRUE(near(colorAt(*image, 0.1, 0.9), patternGreen)) << colorAt(*image, 0.1, 0.9).name().toStdString();
    }
}

TEST_F(ImageDecoderTest, FitsWithinBoundsAndNeverScalesUp)
{
    const QString path = pathFor("wide.png");
    ASSERT_TRUE(write(path, pattern(QSize(200, 50))));
    struct Case {
        QSize bounds;
        QSize expected;
    };
    // For 200 x 50: {100, 100} halves by width; {1000, 1000} would enlarge, so the size stays;
    // {400, 10} is limited by height, 10 / 50 = 0.2, giving 40 x 10; {1, 1} would make the height
    // 0.25, which is raised to 1.
    for (const Case& c : {Case{{100, 100}, {100, 25}}, Case{{1000, 1000}, {200, 50}}, Case{{400, 10}, {40, 10}},
                          Case{{1, 1}, {1, 1}}}) {
        const auto image = ImageDecoder::decodeScaled(path, c.bounds);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->size(), c.expected);
    }
    // Bounds with a zero or negative side give no image rather than an empty one.
    EXPECT_FALSE(ImageDecoder::decodeScaled(path, QSize(0, 100)).has_value());
    EXPECT_FALSE(ImageDecoder::decodeScaled(path, QSize(100, -1)).has_value());
}

TEST_F(ImageDecoderTest, BadFilesGiveNothing)
{
    // Whole files first; the truncated cases below cut their bytes, so what is refused there is
    // the cut and not the format.
    const QString good = pathFor("good");
    ASSERT_TRUE(write(good + ".jpg", pattern(QSize(64, 64))));
    ASSERT_TRUE(write(good + ".png", pattern(QSize(64, 64))));
    ASSERT_TRUE(write(good + ".heic", pattern(QSize(64, 64))));
    ASSERT_TRUE(write(good + ".dng", pattern(QSize(64, 64))));
    for (const char* extension : {".gif", ".webp", ".tiff", ".bmp", ".avif"})
        ASSERT_TRUE(write(good + extension, pattern(QSize(64, 64))));
    auto bytes = [&](const QString& ext) {
        QFile f(good + ext);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    struct Case {
        QString name;
        QByteArray content;
    };
    // jpegNamedHeic is a complete JPEG and still has to fail: the extension chooses the reader,
    // and content that does not suit it gets no second try. Many of the cut files keep a valid
    // start, so a decoder could otherwise return a half-filled picture.
    const std::vector<Case> cases = {
        {"empty.jpg", {}},
        {"text.jpg", "just some notes, not a picture\n"},
        {"text.heic", "just some notes, not a picture\n"},
        {"text.nef", "just some notes, not a picture\n"},
        {"headerOnly.jpg", bytes(".jpg").left(20)},
        {"truncated.jpg", bytes(".jpg").left(bytes(".jpg").size() * 2 / 3)},
        {"truncated.png", bytes(".png").left(bytes(".png").size() / 2)},
        {"truncated.gif", bytes(".gif").left(bytes(".gif").size() / 2)},
        {"truncated.webp", bytes(".webp").left(bytes(".webp").size() / 2)},
        {"truncated.tiff", bytes(".tiff").left(bytes(".tiff").size() / 2)},
        {"truncated.bmp", bytes(".bmp").left(bytes(".bmp").size() / 2)},
        {"truncated.avif", bytes(".avif").left(bytes(".avif").size() / 2)},
        {"truncated.heic", bytes(".heic").left(bytes(".heic").size() / 2)},
        {"truncated.dng", bytes(".dng").left(400)},
        {"jpegNamedHeic.heic", bytes(".jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QFile file(pathFor(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        EXPECT_FALSE(ImageDecoder::decodeScaled(file.fileName(), QSize(32, 32)).has_value());
    }
    // Truncated files are left out: a header that survives the cut can still yield a size.
    for (const char* name : {"empty.jpg", "text.jpg", "text.heic", "text.nef", "missing.jpg"})
        EXPECT_FALSE(ImageDecoder::storedPixelSize(pathFor(name)).has_value()) << name;
}

TEST_F(ImageDecoderTest, NonRegularFilesAreNeverOpened)
{
    // Opening a FIFO for reading would block until a writer came: it must be refused unread.
    const QString fifo = pathFor("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    for (const QString& path : {fifo, pathFor("folder.png")}) {
        EXPECT_FALSE(ImageDecoder::decodeScaled(path, QSize(32, 32)).has_value());
        EXPECT_FALSE(ImageDecoder::storedPixelSize(path).has_value());
    }
}

TEST_F(ImageDecoderTest, HundredMegapixelPhotoIsAdmitted)
{
    // Qt's default allocation limit (256 MB) refuses a 100-megapixel image decoded whole,
    // as PNG must be before it can be scaled.
    QImage big(10000, 10000, QImage::Format_RGB32);
    // 10000 x 10000 at 4 bytes a pixel is 400 MB, above that limit.
    big.fill(patternBlue);
    const QString path = pathFor("big.png");
    ASSERT_TRUE(big.save(path, "PNG", 0));
    // Gives back the 400 MB before the decoder needs its own memory.
    big = QImage();
    const auto image = ImageDecoder::decodeScaled(path, QSize(100, 100));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(100, 100));
}

TEST_F(ImageDecoderTest, CompleteJpegsWithSeveralScansOrTrailingDataDecode)
{
    // The end-of-image check must follow progressive scans and stop at the image's end, as
    // phones append a video to a motion photo.
    const QString progressive = pathFor("progressive.jpg");
    QImageWriter writer(progressive);
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(pattern(QSize(120, 80))));
    ASSERT_TRUE(setExifOrientation(progressive, 1));

    const QString motion = pathFor("motion.jpg");
    ASSERT_TRUE(QFile::copy(progressive, motion));
    QFile file(motion);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // The image's own end marker is now far from the end of the file, and the run of 0xFF bytes
    // must not be read as more image.
    file.write(QByteArray(5000, '\xff') + "....ftypmp42 and the rest of a video");
    file.close();

    for (const QString& path : {progressive, motion}) {
        const auto image = ImageDecoder::decodeScaled(path, QSize(60, 60));
        ASSERT_TRUE(image.has_value()) << path.toStdString();
        EXPECT_EQ(image->size(), QSize(60, 40));
    }
}

TEST_F(ImageDecoderTest, AnEndMarkerCountsOnlyAfterTheWholeHeader)
{
    // The end-of-image marker as the last two bytes is taken for a whole image only when
    // every header segment up to the scan fits before it.
    const QByteArray soi("\xFF\xD8", 2);
    const QByteArray eoi("\xFF\xD9", 2);
    // A segment length counts its own two bytes: 8 is 2 plus the 6 that follow, so this header is
    // exactly whole. The explicit 4 keeps the zero byte, at which a plain C string would end.
    const QByteArray scanHeader = QByteArray("\xFF\xDA\x00\x08", 4) + QByteArray(6, '\x01');
    struct Case {
        const char* name;
        QByteArray content;
        bool complete;
    };
    // The cut ones announce 32 and 64 bytes, but the file ends long before. In the last one FF 00
    // is an escaped data byte, not a marker, and the scan runs on to the real end.
    const std::vector<Case> cases = {
        {"scan header cut", soi + QByteArray("\xFF\xDA\x00\x20", 4) + QByteArray(4, '\x01') + eoi, false},
        {"comment cut", soi + QByteArray("\xFF\xFE\x00\x40", 4) + "note" + eoi, false},
        {"scan data and its end", soi + scanHeader + QByteArray("\x12\xFF\x00\x34", 4) + eoi, true},
    };
    for (const Case& c : cases) {
        const QString path = pathFor(QStringLiteral("crafted.jpg"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        // Asked directly, as these bytes hold no frame header and so nothing to decode.
        EXPECT_EQ(DecoderBackends::looksComplete(path, "jpeg"), c.complete) << c.name;
    }
}

TEST_F(ImageDecoderTest, EveryKindOfPngDecodesAsQtShowsIt)
{
    // PNG is read row by row and scaled as the rows arrive: each kind must come out as Qt's
    // own reader and smooth scaling show it.
    struct Case {
        const char* name;
        QImage::Format format;
        // Whether softPattern() adds transparency before the conversion to format.
        bool alpha;
    };
    const std::vector<Case> cases = {
        {"grey", QImage::Format_Grayscale8, false},
        {"grey16", QImage::Format_Grayscale16, false},
        {"mono", QImage::Format_Mono, false},
        {"palette", QImage::Format_Indexed8, false},
        {"paletteWithTransparency", QImage::Format_Indexed8, true},
        {"rgb", QImage::Format_RGB888, false},
        {"rgba", QImage::Format_ARGB32, true},
        {"rgba16", QImage::Format_RGBA64, true},
        {"interlaced", QImage::Format_ARGB32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = pathFor(QString::fromLatin1(c.name) + ".png");
        const QImage source = softPattern(QSize(150, 90), c.alpha).convertToFormat(c.format);
        ASSERT_TRUE(std::string(c.name) == "interlaced" ? writeInterlacedPng(path, source) : source.save(path, "PNG"));
        // Three to one, and a ratio that splits source pixels between result pixels.
        for (const QSize bounds : {QSize(50, 50), QSize(64, 64)}) {
            // Read back from the file by Qt, so what the format itself lost, such as palette
            // colours, is in both sides of the comparison.
            const QImage whole(path);
            ASSERT_FALSE(whole.isNull());
            const QSize target = ImageDecoder::fitWithin(whole.size(), bounds);
            // Premultiplied before scaling, so that the colour of nearly transparent pixels weighs
            // little in the averages, and in the same format as the result.
            const QImage expected = whole.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                        .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const auto image = ImageDecoder::decodeScaled(path, bounds);
            ASSERT_TRUE(image.has_value());
            ASSERT_EQ(image->size(), target);
            EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
            int worst = 0;
            for (int y = 0; y < target.height(); ++y)
                for (int x = 0; x < target.width(); ++x) {
                    const QRgb a = image->pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    for (int shift : {0, 8, 16, 24})
                        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
                }
            // Up to 4 of 255 in a channel allows for rounding in two different scalers; a row or
            // column out of place would differ far more at the edges.
            EXPECT_LE(worst, 4) << "within " << bounds.width();
        }
    }
}

TEST_F(ImageDecoderTest, AWholeDecodeWaitsForDecodeMemoryWhereAReducedOneDoesNot)
{
    // All but 1 MiB of the decode memory is held elsewhere. A 2000 x 1500 picture decoded
    // whole holds 3 MB even at one byte a pixel, so it waits; PNG row by row and JPEG at an
    // eighth need far less for a 100-pixel result and go on.
    struct Case {
        const char* name;
        QImage::Format format;
        bool waits;
    };
    const std::vector<Case> cases = {
        {"grey.png", QImage::Format_Grayscale8, false},
        {"palette.png", QImage::Format_Indexed8, false},
        {"alpha.png", QImage::Format_ARGB32, false},
        {"photo.jpg", QImage::Format_RGB32, false},
        {"grey.bmp", QImage::Format_Indexed8, true},
        {"photo.tiff", QImage::Format_RGB32, true},
        {"photo.webp", QImage::Format_RGB32, true},
    };
    // The same instance the decoder draws on, so holding a lease here leaves it 1 MiB.
    DecodeByteBudget& budget = DecodeByteBudget::shared();
    const auto never = [] { return false; };
    std::optional<DecodeByteBudget::Lease> most = budget.take(DecodeByteBudget::defaultBudget - 1024 * 1024, never);
    ASSERT_TRUE(most.has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = pathFor(c.name);
        ASSERT_TRUE(write(path, softPattern(QSize(2000, 1500), c.format == QImage::Format_ARGB32).convertToFormat(c.format)));
        std::atomic<bool> done = false;
        std::optional<QImage> image;
        // On its own thread, since a decode that waits would block the test that has to free the
        // memory.
        std::thread decoder([&] {
            image = ImageDecoder::decodeScaled(path, QSize(100, 100));
            done = true;
        });
        if (c.waits) {
            // Stops on either outcome, so a decode that did not wait fails at once instead of
            // after ten seconds.
            EXPECT_TRUE(QTest::qWaitFor([&] { return done || budget.waiting() == 1; }, 10000));
            EXPECT_FALSE(done) << "decoded whole beside the memory held elsewhere";
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000)) << "waited for its full size";
        }
        // Must come before join(): a waiting decoder cannot end until these bytes are back.
        most.reset();
        decoder.join();
        // Read without a lock, as join() has ordered the decoder's write before it.
        EXPECT_TRUE(image.has_value());
        EXPECT_EQ(budget.inFlight(), 0);
        // Taken again so that the next format starts with the same 1 MiB left.
        auto again = budget.take(DecodeByteBudget::defaultBudget - 1024 * 1024, never);
        ASSERT_TRUE(again.has_value());
        most.emplace(std::move(*again));
    }
}
