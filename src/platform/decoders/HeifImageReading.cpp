#include "platform/decoders/DecoderBackends.h"
#include "platform/decoders/ImageDecoder.h"

#include <QFile>

#include <libheif/heif.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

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

// The handle's picture decoded with its rotation and mirroring applied (the default) as a view
// of libheif's buffer, which `keep` holds. Four bytes a pixel even without alpha: Qt scales
// RGBX directly, where three-byte RGB is first copied whole into a 32-bit image (another
// 96 MB and a pass over them for a 24-megapixel photo), with the same result.
std::optional<QImage> decodeView(heif_image_handle* handle, std::unique_ptr<heif_image, ImageRelease>& keep)
{
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    heif_image* decodedRaw = nullptr;
    const heif_error error
        = heif_decode_image(handle, &decodedRaw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
    keep.reset(decodedRaw);
    if (error.code != heif_error_Ok || !keep)
        return std::nullopt;
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(keep.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(keep.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(keep.get(), heif_channel_interleaved);
    if (!data || width <= 0 || height <= 0 || stride <= 0)
        return std::nullopt;
    return QImage(data, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
}

// The smallest thumbnail stored with the primary image that covers `target` (the primary
// fitted to the bounds asked for) and shows the same upright picture: a camera's HEIC holds
// one of a few hundred pixels, which decodes in milliseconds where the primary image takes
// seconds and hundreds of megabytes. None smaller than `target` is ever scaled up, and one
// whose proportions or orientation differ from the primary's (a letterboxed one, or one
// without the primary's rotation) is not taken.
Handle coveringThumbnail(heif_image_handle* primary, QSize upright, QSize target)
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0)
        return {};
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    Handle best;
    qint64 bestPixels = 0;
    for (int i = 0; i < listed; ++i) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[size_t(i)], &raw).code != heif_error_Ok || !raw)
            continue;
        Handle thumbnail(raw);
        const int width = heif_image_handle_get_width(raw);
        const int height = heif_image_handle_get_height(raw);
        if (width < target.width() || height < target.height())
            continue;
        // Within 1 % of the primary's proportions, so scaling it to exactly the target size
        // does not visibly stretch it.
        const double aspect = double(width) / height;
        const double primaryAspect = double(upright.width()) / upright.height();
        if (std::abs(aspect - primaryAspect) > 0.01 * primaryAspect)
            continue;
        const qint64 pixels = qint64(width) * height;
        if (!best || pixels < bestPixels) {
            best = std::move(thumbnail);
            bestPixels = pixels;
        }
    }
    return best;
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
    if (!beforeDecode(sized ? std::optional(QSize(storedWidth, storedHeight)) : std::nullopt))
        return std::nullopt;

    // The primary's upright size, with its rotation, mirroring and crop applied: what its
    // full decode gives.
    const QSize upright(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    const QSize target = ImageDecoder::fitWithin(upright, bounds);
    if (const Handle thumbnail = coveringThumbnail(handle, upright, target)) {
        std::unique_ptr<heif_image, ImageRelease> keep;
        // Copied out of libheif's buffer before `keep` releases it.
        if (const auto view = decodeView(thumbnail.get(), keep))
            return view->size() == target ? view->convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                          : view->scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // A stored thumbnail that does not decode leaves the primary image to decode.
    }

    // HEIF has no reduced-size decoding of the main image: decode it whole, then scale.
    std::unique_ptr<heif_image, ImageRelease> keep;
    const auto view = decodeView(handle, keep);
    if (!view)
        return std::nullopt;
    // A view of libheif's buffer: fittedCopy() copies out of it before it is released.
    return DecoderBackends::fittedCopy(*view, bounds);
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
