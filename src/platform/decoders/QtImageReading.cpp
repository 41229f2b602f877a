#include "platform/decoders/DecoderBackends.h"
#include "platform/decoders/ImageDecoder.h"

#include <QImageReader>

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
    prepared(reader)->setAutoTransform(true);
    if (!DecoderBackends::looksComplete(path, reader.format()))
        return std::nullopt;
    const QSize stored = reader.size();
    // The size to decode to, in stored terms: the scaled size is applied before the orientation.
    QSize storedTarget;
    if (stored.isValid()) {
        if (stored.isEmpty() || qint64(stored.width()) * stored.height() > ImageDecoder::maximumPixelCount)
            return std::nullopt;
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize target = ImageDecoder::fitWithin(turned ? stored.transposed() : stored, bounds);
        storedTarget = turned ? target.transposed() : target;
        if (storedTarget != stored)
            reader.setScaledSize(storedTarget);
    }
    if (!beforeDecode(stored.isValid() ? std::optional(stored) : std::nullopt))
        return std::nullopt;
    if (reader.format() == "jpeg" && storedTarget.isValid()) {
        JpegImageReading::Decode decoded = JpegImageReading::decodeStored(path, storedTarget);
        if (decoded.handled) {
            if (decoded.image)
                *decoded.image = upright(*decoded.image, reader.transformation());
            return decoded.image;
        }
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    // A reader that could not tell its size up front returned the full image.
    const QSize target = ImageDecoder::fitWithin(image.size(), bounds);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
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
