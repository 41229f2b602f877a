#include "platform/decoders/DecoderBackends.h"
#include "platform/decoders/ImageDecoder.h"

#include <QFile>

#include <libheif/heif.h>

#include <memory>
#include <mutex>

namespace {

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;

// The primary image of the file, or nothing when the file is not a readable HEIF container.
struct PrimaryImage {
    Context context;
    Handle handle;
};

std::optional<PrimaryImage> openPrimary(const QString& path)
{
    static std::once_flag once;
    // Loads the codec plugins; paired with no deinit, as decoding may happen until exit.
    std::call_once(once, [] { heif_init(nullptr); });
    Context context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* raw = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok || !raw)
        return std::nullopt;
    return PrimaryImage{std::move(context), Handle(raw)};
}

} // namespace

namespace HeifImageReading {

std::optional<QImage> decodeScaled(const QString& path, QSize bounds, const DecoderBackends::BeforeDecode& beforeDecode)
{
    auto primary = openPrimary(path);
    if (!primary)
        return std::nullopt;
    heif_image_handle* handle = primary->handle.get();
    const qint64 pixels = qint64(heif_image_handle_get_width(handle)) * heif_image_handle_get_height(handle);
    if (pixels <= 0 || pixels > ImageDecoder::maximumPixelCount)
        return std::nullopt;
    // The coded size, before rotation, as storedPixelSize() gives it.
    const int storedWidth = heif_image_handle_get_ispe_width(handle);
    const int storedHeight = heif_image_handle_get_ispe_height(handle);
    const bool sized = storedWidth > 0 && storedHeight > 0;
    const QSize whole(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    if (!beforeDecode(sized ? std::optional(QSize(storedWidth, storedHeight)) : std::nullopt,
                      DecoderBackends::wholeDecodeBytes(whole, 4, bounds)))
        return std::nullopt;

    // HEIF has no reduced-size decoding of the main image: decode it whole, with its rotation
    // and mirroring applied (the default), then scale. Four bytes a pixel even without alpha:
    // Qt scales RGBX directly, where three-byte RGB is first copied whole into a 32-bit image
    // (another 96 MB and a pass over them for a 24-megapixel photo), with the same result.
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    heif_image* decodedRaw = nullptr;
    const heif_error error
        = heif_decode_image(handle, &decodedRaw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
    std::unique_ptr<heif_image, ImageRelease> decoded(decodedRaw);
    if (error.code != heif_error_Ok || !decoded)
        return std::nullopt;
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!data || width <= 0 || height <= 0 || stride <= 0)
        return std::nullopt;

    // A view of libheif's buffer: every path below copies out of it before it is released.
    const QImage view(data, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    return DecoderBackends::fittedCopy(view, bounds);
}

std::optional<QByteArray> exifBlock(const QString& path)
{
    auto primary = openPrimary(path);
    if (!primary)
        return std::nullopt;
    heif_image_handle* handle = primary->handle.get();
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1)
        return std::nullopt;
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size <= 4 || size > size_t(64) * 1024 * 1024)
        return std::nullopt;
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return std::nullopt;
    // The item starts with the big-endian distance from its fifth byte to the TIFF header.
    const auto* bytes = reinterpret_cast<const uchar*>(block.constData());
    const quint32 offset = quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
    if (offset > size - 4)
        return std::nullopt;
    return block.mid(qsizetype(4 + offset));
}

std::optional<QSize> storedPixelSize(const QString& path)
{
    auto primary = openPrimary(path);
    if (!primary)
        return std::nullopt;
    // The 'ispe' size is the coded one, before rotation.
    const int width = heif_image_handle_get_ispe_width(primary->handle.get());
    const int height = heif_image_handle_get_ispe_height(primary->handle.get());
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return QSize(width, height);
}

} // namespace HeifImageReading
