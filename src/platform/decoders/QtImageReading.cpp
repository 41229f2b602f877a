#include "platform/decoders/DecoderBackends.h"
#include "platform/decoders/ImageDecoder.h"

#include <QImageReader>

#include <algorithm>

#include <mutex>

namespace {

QImageReader* prepared(QImageReader& reader)
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(ImageDecoder::allocationLimitMegabytes); });
    // The content decides, as a photo saved under the wrong extension is still a photo.
    reader.setDecideFormatFromContent(true);
    return &reader;
}

// Turned as Qt's readers turn a picture for its stored orientation: mirrored first, then
// a quarter clockwise.
QImage upright(const QImage& image, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone)
        return image;
    QImage turned = image.mirrored(transformation.testFlag(QImageIOHandler::TransformationMirror),
                                   transformation.testFlag(QImageIOHandler::TransformationFlip));
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        turned = turned.transformed(QTransform().rotate(90));
    return turned;
}

} // namespace

namespace QtImageReading {

std::optional<QImage> decodeScaled(const QString& path, QSize bounds, const DecoderBackends::BeforeDecode& beforeDecode)
{
    QImageReader reader(path);
    // The orientation is applied here, to the scaled picture: Qt's reader would turn the
    // whole picture before it is scaled.
    prepared(reader)->setAutoTransform(false);
    const QByteArray format = reader.format();
    if (!DecoderBackends::looksComplete(path, format))
        return std::nullopt;
    const QImageIOHandler::Transformations transformation = reader.transformation();
    const bool turned = transformation.testFlag(QImageIOHandler::TransformationRotate90);
    // The bounds in stored terms: the scale is applied before the orientation.
    const QSize storedBounds = turned ? bounds.transposed() : bounds;
    const QSize stored = reader.size();
    QSize storedTarget;
    if (stored.isValid()) {
        if (stored.isEmpty() || qint64(stored.width()) * stored.height() > ImageDecoder::maximumPixelCount)
            return std::nullopt;
        storedTarget = ImageDecoder::fitWithin(stored, storedBounds);
    }
    // Only JPEG (through libjpeg, or Qt's reader for CMYK) decodes at a reduced size, and
    // PNG row by row; Qt's other readers, and its PNG reader for most kinds, decode whole.
    const bool reduced = storedTarget.isValid() && format == "jpeg";
    const bool rowByRow = storedTarget.isValid() && format == "png" && PngImageReading::readsRowByRow(path);
    qint64 peakBytes = DecoderBackends::unknownPeakBytes;
    if (reduced) {
        peakBytes = JpegImageReading::decodeBytes(stored, storedTarget);
    } else if (rowByRow) {
        peakBytes = PngImageReading::decodeBytes(stored, storedTarget);
    } else if (stored.isValid()) {
        const int bits = reader.imageFormat() == QImage::Format_Invalid
            ? 32 : int(QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel());
        peakBytes = DecoderBackends::wholeDecodeBytes(stored, std::max(1, bits / 8), storedBounds);
    }
    if (!beforeDecode(stored.isValid() ? std::optional(stored) : std::nullopt, peakBytes))
        return std::nullopt;

    if (rowByRow) {
        std::optional<QImage> image = PngImageReading::decodeStored(path, storedTarget);
        if (image)
            *image = upright(*image, transformation);
        return image;
    }
    if (reduced) {
        JpegImageReading::Decode decoded = JpegImageReading::decodeStored(path, storedTarget);
        if (decoded.handled) {
            if (decoded.image)
                *decoded.image = upright(*decoded.image, transformation);
            return decoded.image;
        }
        if (storedTarget != stored)
            reader.setScaledSize(storedTarget);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    // Premultiplied in place, so that Qt scales it without a copy of the whole picture.
    if (image.format() == QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return upright(DecoderBackends::fittedCopy(image, storedBounds), transformation);
}

std::optional<QSize> storedPixelSize(const QString& path)
{
    QImageReader reader(path);
    prepared(reader)->setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    return size;
}

} // namespace QtImageReading
