#include "platform/decoders/ImageDecoder.h"

#include "platform/decoders/DecoderBackends.h"

#include <QFile>

#include <sys/stat.h>

#include <cmath>

namespace {

enum class Reader { Qt, Heif, Raw };

Reader readerFor(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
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
    return view.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace ImageDecoder {

const QSet<QString>& imageExtensions()
{
    static const QSet<QString> set = {"jpg", "jpeg", "png", "heic", "heif", "tiff", "tif", "bmp", "gif", "avif",
                                      "webp", "cr2", "cr3", "nef", "arw", "raf", "dng", "orf", "rw2"};
    return set;
}

QSize fitWithin(QSize source, QSize bounds)
{
    if (source.isEmpty() || bounds.isEmpty())
        return {};
    const double scale = std::min({1.0, double(bounds.width()) / source.width(),
                                   double(bounds.height()) / source.height()});
    const int width = std::clamp(int(std::lround(source.width() * scale)), 1, bounds.width());
    const int height = std::clamp(int(std::lround(source.height() * scale)), 1, bounds.height());
    return {width, height};
}

std::optional<QImage> decodeScaled(const QString& path, QSize bounds, const BeforeDecode& beforeDecode)
{
    if (bounds.width() < 1 || bounds.height() < 1 || !isReadableRegularFile(path))
        return std::nullopt;
    static const BeforeDecode proceed = [](std::optional<QSize>) { return true; };
    const BeforeDecode& gate = beforeDecode ? beforeDecode : proceed;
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
    if (!image || image->isNull())
        return std::nullopt;
    if (image->format() != QImage::Format_ARGB32_Premultiplied)
        image->convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

std::optional<QByteArray> heifExifBlock(const QString& path)
{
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
    if (size && size->isEmpty())
        return std::nullopt;
    return size;
}

} // namespace ImageDecoder
