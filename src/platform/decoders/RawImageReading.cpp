#include "platform/decoders/DecoderBackends.h"
#include "platform/decoders/ImageDecoder.h"

#include <QFile>

#include <libraw/libraw.h>

#include <memory>

namespace {

struct MemImageFree {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

// LibRaw's processor is large (its working data lives inside it), so it goes on the heap.
std::unique_ptr<LibRaw> openRaw(const QString& path)
{
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS)
        return nullptr;
    const auto& sizes = raw->imgdata.sizes;
    const qint64 pixels = qint64(sizes.raw_width) * sizes.raw_height;
    if (sizes.width == 0 || sizes.height == 0 || pixels <= 0 || pixels > ImageDecoder::maximumPixelCount)
        return nullptr;
    return raw;
}

} // namespace

namespace RawImageReading {

std::optional<QImage> decodeScaled(const QString& path, QSize bounds, const DecoderBackends::BeforeDecode& beforeDecode)
{
    auto raw = openRaw(path);
    if (!raw)
        return std::nullopt;
    auto& sizes = raw->imgdata.sizes;
    if (!beforeDecode(QSize(sizes.width, sizes.height),
                      DecoderBackends::wholeDecodeBytes(QSize(sizes.width, sizes.height), 4, bounds)))
        return std::nullopt;
    // The orientation swaps the sides; the target is worked out on the upright image.
    const bool turned = (sizes.flip & 4) != 0;
    const QSize upright = turned ? QSize(sizes.height, sizes.width) : QSize(sizes.width, sizes.height);
    const QSize target = ImageDecoder::fitWithin(upright, bounds);

    auto& params = raw->imgdata.params;
    // Half-size decoding skips demosaicing (each 2 x 2 block becomes one pixel): four times
    // less work whenever the result is no larger than half the sensor anyway.
    params.half_size = (target.width() * 2 <= upright.width() && target.height() * 2 <= upright.height()) ? 1 : 0;
    params.use_camera_wb = 1;
    params.output_bps = 8;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
        return std::nullopt;
    int error = LIBRAW_SUCCESS;
    std::unique_ptr<libraw_processed_image_t, MemImageFree> processed(raw->dcraw_make_mem_image(&error));
    if (!processed || error != LIBRAW_SUCCESS || processed->type != LIBRAW_IMAGE_BITMAP
        || processed->colors != 3 || processed->bits != 8 || processed->width == 0 || processed->height == 0)
        return std::nullopt;

    // The memory image already has the orientation applied.
    const QImage view(processed->data, processed->width, processed->height, processed->width * 3,
                      QImage::Format_RGB888);
    return DecoderBackends::fittedCopy(view, bounds);
}

std::optional<QSize> storedPixelSize(const QString& path)
{
    auto raw = openRaw(path);
    if (!raw)
        return std::nullopt;
    return QSize(raw->imgdata.sizes.width, raw->imgdata.sizes.height);
}

} // namespace RawImageReading
