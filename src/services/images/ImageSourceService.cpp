#include "services/images/ImageSourceService.h"

#include "platform/async/WorkerPools.h"
#include "platform/core/LargeAllocations.h"
#include "platform/decoders/ImageDecoder.h"
#include "services/analysis/ImageAnalysis.h"
#include "platform/decoders/DecodeByteBudget.h"
#include "services/images/ImageCache.h"
#include "services/images/ImageLoadLimiter.h"
#include "services/images/LoadsUnderWay.h"
#include "services/records/PhotoIdentifier.h"

#include <QCoroFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <mutex>


namespace {

// Decoded pictures are big and short-lived: from the decoding threads' arenas, held-down
// arrow keys grew the process by a gigabyte. In mappings of their own they are returned.
void keepPictureBuffersOutOfArenas()
{
    LargeAllocations::keepInOwnMappings();
}

QThreadPool& decodingPool()
{
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("decoding"), QThread::idealThreadCount());
    return *pool;
}

bool isUsableSize(QSizeF size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

constexpr double thumbnailPadding = 0.45;

// The side of the square a decode at `maxDimension` fits in; nothing for an unusable one.
std::optional<int> boundsSide(double maxDimension)
{
    if (!std::isfinite(maxDimension) || maxDimension <= 0)
        return std::nullopt;
    return int(std::clamp(std::floor(maxDimension), 1.0, double(1 << 30)));
}

std::optional<QImage> decodeScaledTo(const QString& path, double maxDimension,
                                     const ImageDecoder::BeforeDecode& beforeDecode = {},
                                     const std::function<bool()>& abandoned = {})
{
    keepPictureBuffersOutOfArenas();
    const std::optional<int> side = boundsSide(maxDimension);
    if (!side)
        return std::nullopt;
    return ImageDecoder::decodeScaled(path, QSize(*side, *side), beforeDecode, abandoned);
}

// The photo's whole upright size, when `image` is exactly that fitted within side x side;
// empty otherwise (a reader that gave a cropped or preview picture), so nothing is ever
// scaled from it on a guess. The stored size is before orientation: a picture that is not
// square tells whether it was turned. A square one cannot tell and needs not, as either
// reading fits any smaller square to the same size.
QSize wholeSizeBehind(std::optional<QSize> stored, const QImage& image, int side)
{
    if (!stored || stored->isEmpty() || image.isNull())
        return {};
    const bool turned = image.width() != image.height()
        && (image.width() > image.height()) != (stored->width() > stored->height());
    const QSize whole = turned ? stored->transposed() : *stored;
    return ImageDecoder::fitWithin(whole, QSize(side, side)) == image.size() ? whole : QSize();
}

// Decodes unless the requester gave up first: a photo the user stepped past is never decoded
// once its turn for decode memory comes.
struct FileDecode {
    std::optional<QImage> image;
    QSize wholeSize; // empty when not known
};

FileDecode decodeWithinBudget(const QString& path, double maxDimension, const CancellationToken& cancellation)
{
    const auto abandoned = [&cancellation] { return cancellation.isCancelled(); };
    if (abandoned())
        return {};
    std::optional<QSize> stored;
    FileDecode decoded;
    decoded.image = decodeScaledTo(
        path, maxDimension,
        [&](std::optional<QSize> size) {
            stored = size;
            return true;
        },
        abandoned);
    if (decoded.image)
        decoded.wholeSize = wholeSizeBehind(stored, *decoded.image, *boundsSide(maxDimension));
    return decoded;
}

QCoro::Task<FileDecode> decodeFileOffMain(QString path, double maxDimension, CancellationToken cancellation)
{
    // A cancel wakes the decode if it still waits for memory, so it leaves the queue at once.
    const CancellationToken::Subscription wake
        = cancellation.subscribe([] { DecodeByteBudget::shared().wakeAll(); });
    // Made outside the co_await: GCC 12 destroys a lambda built inside one twice.
    QFuture<FileDecode> decoded = QtConcurrent::run(&decodingPool(), [path, maxDimension, cancellation] {
        return decodeWithinBudget(path, maxDimension, cancellation);
    });
    FileDecode result = co_await decoded;
    co_return result;
}

// The smallest cached picture of the photo that a picture fitted within side x side can be
// scaled down from. A smaller picture of a photo shown large a moment ago (the viewer's
// strip under its picture) is then made in milliseconds: a HEIC photo decodes whole, in
// seconds and hundreds of megabytes, whatever size is asked for.
std::optional<ImageCache::Picture> largerCachedPicture(const QString& photoIdentifier, int side)
{
    std::optional<ImageCache::Picture> best;
    const QList<ImageCache::Picture> pictures = ImageCache::shared().picturesOf(photoIdentifier);
    for (const ImageCache::Picture& picture : pictures) {
        const QSize target = ImageDecoder::fitWithin(picture.fullSize, QSize(side, side));
        if (picture.image.width() < target.width() || picture.image.height() < target.height())
            continue;
        if (!best || ImageCache::cost(picture.image) < ImageCache::cost(best->image))
            best = picture;
    }
    return best;
}

// `picture` scaled to `target`, on the decoding pool: even a few milliseconds of smoothing
// would hold the window.
QCoro::Task<QImage> scaledOffMain(QImage picture, QSize target)
{
    if (picture.size() == target)
        co_return picture;
    QFuture<QImage> scaling = QtConcurrent::run(&decodingPool(), [picture, target] {
        keepPictureBuffersOutOfArenas();
        return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    });
    QImage scaled = co_await scaling;
    co_return scaled;
}

// The library's lookup of a photo reads the file system, and the photo's file as well while
// its date is not yet indexed: a screen full of thumbnails held the window for milliseconds
// when it ran here. It and the decode are one job, as a screen asks for dozens of pictures at
// once and every hop back here costs a thread wake-up and a turn of the event loop. Once begun
// it runs to its end, as other askers may be waiting for it.
QCoro::Task<std::optional<QImage>> libraryImageOffMain(std::shared_ptr<PhotoLibraryService> library,
                                                       QString localIdentifier, QSizeF targetSize)
{
    QFuture<std::optional<QImage>> loading
        = QtConcurrent::run(&decodingPool(), [library, localIdentifier, targetSize] {
              keepPictureBuffersOutOfArenas();
              const std::optional<PhotoAsset> asset = library->asset(localIdentifier);
              return asset ? library->readImage(*asset, targetSize, CancellationToken()) : std::nullopt;
          });
    std::optional<QImage> loaded = co_await loading;
    co_return loaded;
}

} // namespace

ImageSourceService::ImageSourceService(std::shared_ptr<PhotoLibraryService> photoLibraryService)
    : m_photoLibraryService(std::move(photoLibraryService))
{
    keepPictureBuffersOutOfArenas();
}

QCoro::Task<std::optional<QImage>> ImageSourceService::image(QString photoIdentifier, QSizeF targetSize,
                                                             CancellationToken cancellation) const
{
    const PhotoIdentifier::Kind kind = PhotoIdentifier::kind(photoIdentifier);
    if (kind == PhotoIdentifier::Kind::None || !isUsableSize(targetSize))
        co_return std::nullopt;
    // Held here, not read through this after a wait: a screen may drop its service while a
    // load is under way.
    const auto photoLibraryService = m_photoLibraryService;
    const QString key = ImageCache::key(photoIdentifier, targetSize.width(), targetSize.height());
    if (auto cached = ImageCache::shared().object(key))
        co_return cached;
    while (const std::optional<QFuture<void>> other = LoadsUnderWay::find(key)) {
        co_await *other;
        if (cancellation.isCancelled())
            co_return std::nullopt;
        if (auto cached = ImageCache::shared().object(key))
            co_return cached;
    }
    const LoadsUnderWay::Registration underWay(key);

    const AsyncSemaphore::Guard slot = co_await ImageLoadLimiter::shared().acquire();
    if (cancellation.isCancelled())
        co_return std::nullopt;
    // Another load may have filled the entry while this one waited.
    if (auto cached = ImageCache::shared().object(key))
        co_return cached;

    std::optional<QImage> loaded;
    QSize wholeSize;
    const double maxDimension = std::max(targetSize.width(), targetSize.height());
    const int side = *boundsSide(maxDimension); // a usable size has one
    const QString rest = PhotoIdentifier::rest(photoIdentifier);
    if (auto larger = largerCachedPicture(photoIdentifier, side)) {
        wholeSize = larger->fullSize;
        auto scaling = scaledOffMain(larger->image, ImageDecoder::fitWithin(wholeSize, QSize(side, side)));
        loaded = co_await scaling;
    } else if (kind == PhotoIdentifier::Kind::File) {
        auto decoding = decodeFileOffMain(rest, maxDimension, cancellation);
        FileDecode decoded = co_await decoding;
        loaded = std::move(decoded.image);
        wholeSize = decoded.wholeSize;
    } else {
        auto loading = libraryImageOffMain(photoLibraryService, rest, targetSize);
        loaded = co_await loading;
    }
    // A failed load is not remembered, so the next request tries again.
    if (loaded && !loaded->isNull())
        ImageCache::shared().setObject(key, *loaded, ImageCache::cost(*loaded), wholeSize);
    else
        loaded.reset();
    co_return loaded;
}

QCoro::Task<std::optional<QImage>> ImageSourceService::personThumbnail(PersonRecord person, double side,
                                                                       CancellationToken cancellation) const
{
    if (!person.representativeFaceBox) {
        auto whole = image(person.representativeAssetID, QSizeF(side * 2, side * 2), std::move(cancellation));
        std::optional<QImage> photo = co_await whole;
        co_return photo;
    }
    const double load = std::max(600.0, side * 12);
    auto loading = image(person.representativeAssetID, QSizeF(load, load), std::move(cancellation));
    const std::optional<QImage> photo = co_await loading;
    if (!photo)
        co_return std::nullopt;
    if (auto face = cropFace(*photo, *person.representativeFaceBox, thumbnailPadding))
        co_return face;
    co_return photo;
}

QCoro::Task<std::optional<QImage>> ImageSourceService::decodeOffMain(QString path, double maxDimension,
                                                                     CancellationToken cancellation)
{
    auto decoding = decodeFileOffMain(std::move(path), maxDimension, std::move(cancellation));
    FileDecode decoded = co_await decoding;
    co_return std::move(decoded.image);
}

std::optional<QImage> ImageSourceService::decodeThumbnail(const QString& path, double maxDimension)
{
    return decodeScaledTo(path, maxDimension);
}

std::optional<QSize> ImageSourceService::pixelSize(const QString& path)
{
    return ImageDecoder::storedPixelSize(path);
}
