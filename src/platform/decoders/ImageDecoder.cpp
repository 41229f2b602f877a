/*
 * Decodes a picture file to an ARGB32-premultiplied image within given bounds, with one of three
 * readers chosen by file extension. decodeScaled() hands the reader a gate to call once the stored
 * size and the memory peak are known; the gate asks the caller's beforeDecode, then waits for
 * bytes from the shared DecodeByteBudget. The lease is a local of decodeScaled(), so the bytes
 * stay taken until it returns. For pictures decoded whole, fitWithin() sets the target size,
 * fittedCopy() scales the buffer and wholeDecodeBytes() estimates the memory for both.
 */
#include "platform/decoders/ImageDecoder.h"

#include "platform/decoders/DecoderBackends.h"
#include "platform/decoders/DecodeByteBudget.h"
#include "platform/decoders/RowDownscaler.h"

#include <QColorSpace>
#include <QFile>

#include <sys/stat.h>

#include <cmath>

namespace {

enum class Reader { Qt, Heif, Raw };

Reader readerFor(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // In "/a/.heic" the slash is at 2 and the dot at 3, so the name counts as having no extension.
    if (dot <= slash + 1) // no extension, or only a leading dot
        return Reader::Qt;
    const QString extension = path.mid(dot + 1).toLower();
    static const QStringList heif = {QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("avif")};
    static const QStringList raw = {QStringLiteral("cr2"), QStringLiteral("cr3"), QStringLiteral("nef"), QStringLiteral("arw"),
                                    QStringLiteral("raf"), QStringLiteral("dng"), QStringLiteral("orf"), QStringLiteral("rw2")};
    if (heif.contains(extension))
        return Reader::Heif;
    if (raw.contains(extension))
        return Reader::Raw;
    return Reader::Qt;
}

// Readers block on a FIFO or a device and fail slowly on nothing, so only a non-empty
// regular file (a symbolic link to one is fine) is handed to them.
bool isReadableRegularFile(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && info.st_size > 0;
}

} // namespace

QImage DecoderBackends::fittedCopy(const QImage& view, QSize bounds)
{
    const QSize target = ImageDecoder::fitWithin(view.size(), bounds);
    if (target == view.size())
        return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    switch (view.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888_Premultiplied:
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    case QImage::Format_RGBX8888:
#endif
        // Qt scales these as they are, fast and on several threads.
        return view.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    default:
        break;
    }
    // Qt would first convert every other kind whole (a 16000 x 16000 grey picture into a
    // gigabyte of 32-bit pixels): converted a band of rows at a time instead.
    constexpr int bandRows = 32;
    RowDownscaler scaler(view.size(), target);
    for (int y = 0; y < view.height(); y += bandRows) {
        const int rows = std::min(bandRows, view.height() - y);
        // The band is a view of the same pixels, not a copy; `view` must outlive it.
        QImage band(view.constScanLine(y), view.width(), rows, view.bytesPerLine(), view.format());
        // An image built over bare memory has no colour table, and indexed pixels cannot be
        // converted without one.
        if (view.colorCount() > 0)
            band.setColorTable(view.colorTable());
        const QImage converted = band.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (converted.isNull())
            return {};
        for (int row = 0; row < rows; ++row)
            scaler.addRow(reinterpret_cast<const QRgb*>(converted.constScanLine(row)));
    }
    QImage scaled = scaler.result();
    // The scaler is given bare pixel rows, so the colour space has to be carried over by hand.
    scaled.setColorSpace(view.colorSpace());
    return scaled;
}

qint64 DecoderBackends::wholeDecodeBytes(QSize stored, int bytesPerPixel, QSize bounds)
{
    const QSize target = ImageDecoder::fitWithin(stored, bounds);
    // Widened to 64 bits before multiplying, as large pictures pass the range of int. For 6000 x
    // 4000 at 4 bytes this is 96,000,000; fitted to 1500 x 1000, the result adds 6,000,000 and the
    // band 768,000, plus the scaler's share. The 32 below is fittedCopy()'s bandRows: change both
    // together.
    const qint64 whole = qint64(stored.width()) * stored.height() * bytesPerPixel;
    // The result, and where it is scaled row by row a band of converted rows and the scaler.
    const qint64 scaling = qint64(target.width()) * target.height() * 4 + qint64(stored.width()) * 32 * 4
        + RowDownscaler::workingBytes(stored, target);
    return whole + scaling;
}

namespace ImageDecoder {

const QSet<QString>& imageExtensions()
{
    // Lower case and without the dot, so a lookup needs the extension in that form. The HEIF and
    // raw entries are also listed in readerFor(), where one left out would go to Qt's reader.
    static const QSet<QString> set = {"jpg", "jpeg", "png", "heic", "heif", "tiff", "tif", "bmp", "gif", "avif",
                                      "webp", "cr2", "cr3", "nef", "arw", "raf", "dng", "orf", "rw2"};
    return set;
}

QSize fitWithin(QSize source, QSize bounds)
{
    if (source.isEmpty() || bounds.isEmpty())
        return {};
    // The 1.0 keeps a small picture from being enlarged. 6000 x 4000 in 1000 x 1000 scales by 1/6
    // to 1000 x 667.
    const double scale = std::min({1.0, double(bounds.width()) / source.width(),
                                   double(bounds.height()) / source.height()});
    // The clamp keeps thin pictures visible: 10000 x 10 in 100 x 100 would round to a height of 0
    // and gets 1.
    const int width = std::clamp(int(std::lround(source.width() * scale)), 1, bounds.width());
    const int height = std::clamp(int(std::lround(source.height() * scale)), 1, bounds.height());
    return {width, height};
}

std::optional<QImage> decodeScaled(const QString& path, QSize bounds, const BeforeDecode& beforeDecode,
                                   const std::function<bool()>& abandoned)
{
    if (bounds.width() < 1 || bounds.height() < 1 || !isReadableRegularFile(path))
        return std::nullopt;
    // Held until the decode and its scaling are done.
    std::optional<DecodeByteBudget::Lease> lease;
    const DecoderBackends::BeforeDecode gate = [&](std::optional<QSize> stored, qint64 peakBytes) {
        // Asked before the budget, so a picture the caller refuses never waits in the queue.
        if (beforeDecode && !beforeDecode(stored))
            return false;
        static const std::function<bool()> never = [] { return false; };
        // One whose peak is not known runs alone.
        const qint64 bytes = peakBytes < 0 ? DecodeByteBudget::defaultBudget : peakBytes;
        // Blocks this thread until the bytes fit or `abandoned` answers true; then nothing is
        // taken and the gate answers false.
        std::optional<DecodeByteBudget::Lease> taken = DecodeByteBudget::shared().take(bytes, abandoned ? abandoned : never);
        // emplace, because a Lease can be moved into place but not assigned. The gate is meant for
        // one call per decode: a second would queue while this lease is still held.
        if (taken)
            lease.emplace(std::move(*taken));
        return lease.has_value();
    };
    std::optional<QImage> image;
    switch (readerFor(path)) {
    case Reader::Qt:
        image = QtImageReading::decodeScaled(path, bounds, gate);
        break;
    case Reader::Heif:
        image = HeifImageReading::decodeScaled(path, bounds, gate);
        break;
    case Reader::Raw:
        image = RawImageReading::decodeScaled(path, bounds, gate);
        break;
    }
    // A reader can fail in two ways, with no value or with a null image, as fittedCopy() returns
    // when a band cannot be converted.
    if (!image || image->isNull())
        return std::nullopt;
    if (image->format() != QImage::Format_ARGB32_Premultiplied)
        image->convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

std::optional<QByteArray> heifExifBlock(const QString& path)
{
    // The extension is tested first, so other files are turned away without touching the disk.
    if (readerFor(path) != Reader::Heif || !isReadableRegularFile(path))
        return std::nullopt;
    return HeifImageReading::exifBlock(path);
}

std::optional<QSize> storedPixelSize(const QString& path)
{
    if (!isReadableRegularFile(path))
        return std::nullopt;
    std::optional<QSize> size;
    switch (readerFor(path)) {
    case Reader::Qt:
        size = QtImageReading::storedPixelSize(path);
        break;
    case Reader::Heif:
        size = HeifImageReading::storedPixelSize(path);
        break;
    case Reader::Raw:
        size = RawImageReading::storedPixelSize(path);
        break;
    }
    // An empty size counts as unknown, so a returned size is at least 1 x 1.
    if (size && size->isEmpty())
        return std::nullopt;
    return size;
}

} // namespace ImageDecoder
