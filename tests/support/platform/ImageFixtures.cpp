/*
 * Makes test images and writes them as files: a three-colour pattern is painted, then encoded by
 * Qt, by libheif, or by hand as GIF or DNG bytes. write() picks the encoder from the extension,
 * and the HEIF and DNG writers can be called directly when a test needs an orientation. The
 * hand-made formats build the whole file in a byte array with appendLittle(), then store it in one
 * write. The EXIF setters edit a file that already exists, so they come after it has been written.
 */
#include "ImageFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>

#include <cmath>
#include <cstdlib>

namespace ImageFixtures {

QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), patternBlue);
    painter.fillRect(QRect(0, 0, size.width() / 3, size.height() / 3), patternRed);
    // The rectangle reaches past the image and the painter clips it, so the corner is filled
    // whatever the rounding. At 300 x 200 green starts at (200, 133) and red covers 100 x 66.
    painter.fillRect(QRect(size.width() * 2 / 3, size.height() * 2 / 3, size.width(), size.height()), patternGreen);
    return image;
}

// Each channel must be within the tolerance on its own. At 60, the GIF palette's (255, 0, 0)
// passes for patternRed, being off by 25, 30 and 30.
bool near(QColor actual, QColor expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

namespace {

// Runs `mutate` on a copy of the file's EXIF data and writes the result back. Exiv2 reports
// failures by throwing, which becomes false here.
template <typename Mutate>
bool editExif(const QString& path, Mutate mutate)
{
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        // Read first, so that tags already in the file are kept when the data is written back.
        image->readMetadata();
        Exiv2::ExifData exif = image->exifData();
        mutate(exif);
        image->setExifData(exif);
        image->writeMetadata();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Appends the lowest `bytes` bytes of `value`, least significant first: 0x1234 in 2 bytes gives 34
// 12.
void appendLittle(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

} // namespace

bool setExifOrientation(const QString& path, int orientation)
{
    return editExif(path, [&](Exiv2::ExifData& exif) {
        // The cast makes Exiv2 store an unsigned short, the type EXIF prescribes for this tag.
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
    });
}

bool setExifCaptureDate(const QString& path, const QString& exifDateTime)
{
    return editExif(path, [&](Exiv2::ExifData& exif) {
        exif["Exif.Photo.DateTimeOriginal"] = exifDateTime.toStdString();
    });
}

// The libheif objects start as null and are released at the single exit below, so a failure at any
// step only sets the error and falls through to the clean-up.
bool writeHeif(const QString& path, const QImage& source, bool av1, int exifOrientation, QString* error,
               const QString& exifCaptureDate)
{
    heif_init(nullptr);
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* heifImage = nullptr;
    heif_encoding_options* options = nullptr;
    bool ok = false;
    auto fail = [&](const char* what) {
        if (error)
            *error = QString::fromUtf8(what);
    };
    if (heif_context_get_encoder_for_format(context, av1 ? heif_compression_AV1 : heif_compression_HEVC, &encoder).code
        != heif_error_Ok) {
        fail("no encoder for this compression in libheif here");
    } else if (heif_image_create(image.width(), image.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                                 &heifImage).code != heif_error_Ok
               || heif_image_add_plane(heifImage, heif_channel_interleaved, image.width(), image.height(), 8).code
                   != heif_error_Ok) {
        fail("cannot create a libheif image");
    } else {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(heifImage, heif_channel_interleaved, &stride);
        // Copied row by row because libheif may pad its rows: `stride` can be larger than the
        // width * 3 bytes of pixels.
        for (int y = 0; y < image.height(); ++y)
            memcpy(plane + y * stride, image.constScanLine(y), size_t(image.width()) * 3);
        heif_encoder_set_lossy_quality(encoder, 90);
        options = heif_encoding_options_alloc();
        // The values of heif_orientation are the EXIF ones, 1 to 8, so the number can be cast.
        options->image_orientation = heif_orientation(exifOrientation);
        heif_image_handle* handle = nullptr;
        Exiv2::Blob exif;
        if (!exifCaptureDate.isEmpty()) {
            Exiv2::ExifData data;
            data["Exif.Photo.DateTimeOriginal"] = exifCaptureDate.toStdString();
            Exiv2::ExifParser::encode(exif, Exiv2::littleEndian, data);
        }
        // The order matters: the EXIF block is attached to the handle that encoding returns, and
        // the file is written last so that it holds both.
        if (heif_context_encode_image(context, heifImage, encoder, options, &handle).code != heif_error_Ok)
            fail("encoding failed");
        else if (!exif.empty()
                 && heif_context_add_exif_metadata(context, handle, exif.data(), int(exif.size())).code != heif_error_Ok)
            fail("adding EXIF failed");
        else if (heif_context_write_to_file(context, QFile::encodeName(path).constData()).code != heif_error_Ok)
            fail("writing failed");
        else
            ok = true;
        if (handle)
            heif_image_handle_release(handle);
    }
    if (options)
        heif_encoding_options_free(options);
    if (heifImage)
        heif_image_release(heifImage);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

// Lays the file out as an 8-byte header, the directory, the values too long for it, then the
// pixels as one strip. All offsets are worked out before the first byte is written.
bool writeDng(const QString& path, const QImage& source, int orientation)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const quint32 width = quint32(image.width());
    const quint32 height = quint32(image.height());
    struct Entry {
        quint16 tag, type;
        quint32 count;
        QByteArray data; // inline when at most 4 bytes
    };
    // A lone short is given a second, zero one to fill the 4-byte value field; its count stays 1.
    auto shorts = [](std::initializer_list<quint16> values) {
        QByteArray out;
        for (quint16 v : values)
            appendLittle(out, v, 2);
        return out;
    };
    auto longValue = [](quint32 v) {
        QByteArray out;
        appendLittle(out, v, 4);
        return out;
    };
    // XYZ to linear sRGB, so the camera space is sRGB itself; D65 illuminant.
    const double matrix[9] = {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570};
    QByteArray colorMatrix;
    for (double m : matrix) {
        // Signed fractions over 10000: -1.5372 becomes -15372 / 10000, with the numerator in two's
        // complement.
        appendLittle(colorMatrix, quint32(qint32(std::lround(m * 10000))), 4);
        appendLittle(colorMatrix, 10000, 4);
    }
    QByteArray neutral;
    for (int i = 0; i < 3; ++i) {
        appendLittle(neutral, 1, 4);
        appendLittle(neutral, 1, 4);
    }
    // The length of 14 takes in the terminating NUL, which TIFF counts as part of a text value.
    const QByteArray model("Trelvane Test", 14);
    // Three samples of two bytes for each pixel.
    const quint32 pixelBytes = width * height * 6;
    // TIFF wants the entries in ascending tag order. The strip offset must stay at index 6, where
    // it is filled in below.
    std::vector<Entry> entries = {
        {254, 4, 1, longValue(0)},
        {256, 4, 1, longValue(width)},
        {257, 4, 1, longValue(height)},
        {258, 3, 3, shorts({16, 16, 16})},
        {259, 3, 1, shorts({1, 0})},
        {262, 3, 1, shorts({34892, 0})},
        {273, 4, 1, {}}, // strip offset, filled in below
        {274, 3, 1, shorts({quint16(orientation), 0})},
        {277, 3, 1, shorts({3, 0})},
        {278, 4, 1, longValue(height)},
        {279, 4, 1, longValue(pixelBytes)},
        {284, 3, 1, shorts({1, 0})},
        {50706, 1, 4, QByteArray("\x01\x04\x00\x00", 4)},
        {50708, 2, quint32(model.size()), model},
        {50717, 4, 1, longValue(65535)},
        {50721, 10, 9, colorMatrix},
        {50728, 5, 3, neutral},
        {50778, 3, 1, shorts({21, 0})},
    };
    // A 2-byte entry count, 12 bytes an entry and the 4-byte offset of the next directory: 18
    // entries take 222 bytes, so the long values start at 230.
    const quint32 ifdSize = 2 + quint32(entries.size()) * 12 + 4;
    quint32 extraOffset = 8 + ifdSize;
    QByteArray extra;
    // Values over 4 bytes, each rounded up to an even length, must add up to exactly what the loop
    // below appends. Here that is 6 + 14 + 72 + 24 = 116, which puts the strip at 346.
    const quint32 extraTotal = [&] {
        quint32 total = 0;
        for (const Entry& e : entries)
            if (e.data.size() > 4)
                total += quint32(e.data.size() + (e.data.size() & 1));
        return total;
    }();
    const quint32 stripOffset = extraOffset + extraTotal;
    entries[6].data = longValue(stripOffset);

    QByteArray out("II*\0", 4);
    appendLittle(out, 8, 4);
    appendLittle(out, quint32(entries.size()), 2);
    for (const Entry& e : entries) {
        appendLittle(out, e.tag, 2);
        appendLittle(out, e.type, 2);
        appendLittle(out, e.count, 4);
        if (e.data.size() <= 4) {
            out.append(e.data.leftJustified(4, '\0'));
        } else {
            // The long value goes to the end of `extra`, so its file offset is the start of that
            // area plus what it holds so far.
            appendLittle(out, extraOffset + quint32(extra.size()), 4);
            extra.append(e.data);
            if (e.data.size() & 1)
                extra.append('\0');
        }
    }
    // No further directory follows.
    appendLittle(out, 0, 4);
    out.append(extra);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        // Undoes the display gamma with a plain 2.2 power, as the samples are to be linear: 0
        // stays 0 and 255 becomes 65535.
        for (quint32 i = 0; i < width * 3; ++i)
            appendLittle(out, quint32(std::lround(std::pow(line[i] / 255.0, 2.2) * 65535)), 2);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

bool writeGif(const QString& path, const QImage& source)
{
    // 125 colours (five levels a channel) coded at a constant 8 bits: a clear code every 100
    // pixels keeps the LZW table from ever growing a bit.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QByteArray out("GIF89a");
    appendLittle(out, quint32(image.width()), 2);
    appendLittle(out, quint32(image.height()), 2);
    out.append(char(0xF6)); // global table of 128 entries
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 128; ++i) {
        // Entries 125 to 127 only fill the table up to a power of two and repeat the last colour.
        const int index = std::min(i, 124);
        // The index is read as three base-5 digits, red first, each spread over 0 to 255: 8 is 0,
        // 1, 3 and gives (0, 63, 191).
        out.append(char(index / 25 * 255 / 4));
        out.append(char(index / 5 % 5 * 255 / 4));
        out.append(char(index % 5 * 255 / 4));
    }
    out.append(',');
    appendLittle(out, 0, 4);
    appendLittle(out, quint32(image.width()), 2);
    appendLittle(out, quint32(image.height()), 2);
    out.append('\0');
    // With 7-bit pixel values, 128 is the clear code, 129 the end code, and codes start at 8 bits,
    // so each one is a whole byte.
    out.append(char(7));
    QByteArray codes;
    int sinceClear = 0;
    codes.append(char(128));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // After a clear the table grows from entry 130 by one for each code but the first. 100
            // codes reach entry 228, short of the 256 at which codes would widen to 9 bits.
            if (sinceClear == 100) {
                codes.append(char(128));
                sinceClear = 0;
            }
            const QRgb p = image.pixel(x, y);
            // Rounds to the nearest of the five levels: 30 gives 0, 40 gives 1 and 220 gives 3, so
            // patternBlue gets code 8.
            auto level = [](int v) { return (v * 4 + 127) / 255; };
            codes.append(char(level(qRed(p)) * 25 + level(qGreen(p)) * 5 + level(qBlue(p))));
            ++sinceClear;
        }
    }
    codes.append(char(129));
    // GIF data comes in blocks of at most 255 bytes, each after its length; a zero length ends
    // them.
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(';');
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

// The extension is compared in lower case, and orientation 1 leaves the image as stored.
bool write(const QString& path, const QImage& image, QString* error)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == u"gif")
        return writeGif(path, image);
    if (extension == u"heic" || extension == u"heif" || extension == u"avif")
        return writeHeif(path, image, extension == u"avif", 1, error);
    // RAW files of every brand get DNG content under their own extension.
    static const QStringList raw = {QStringLiteral("cr2"), QStringLiteral("cr3"), QStringLiteral("nef"),
                                    QStringLiteral("arw"), QStringLiteral("raf"), QStringLiteral("dng"),
                                    QStringLiteral("orf"), QStringLiteral("rw2")};
    if (raw.contains(extension))
        return writeDng(path, image, 1);
    QImageWriter writer(path);
    writer.setQuality(95);
    if (writer.write(image))
        return true;
    if (error)
        *error = writer.errorString();
    return false;
}

} // namespace ImageFixtures
