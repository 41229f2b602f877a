#include "services/images/ImageSourceService.h"

#include "platform/async/WorkerPools.h"
#include "platform/core/LargeAllocations.h"
#include "platform/decoders/ImageDecoder.h"
#include "services/analysis/ImageAnalysis.h"
#include "services/images/DecodeByteBudget.h"
#include "services/images/ImageCache.h"
#include "services/images/ImageLoadLimiter.h"
#include "services/records/PhotoIdentifier.h"

#include <QCoroFuture>
#include <QThread>
#include <QThreadPool>
#include <QFileInfo>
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

std::optional<QImage> decodeScaledTo(const QString& path, double maxDimension,
                                     const ImageDecoder::BeforeDecode& beforeDecode = {})
{
    keepPictureBuffersOutOfArenas();
    if (!std::isfinite(maxDimension) || maxDimension <= 0)
        return std::nullopt;
    const int side = int(std::clamp(std::floor(maxDimension), 1.0, double(1 << 30)));
    return ImageDecoder::decodeScaled(path, QSize(side, side), beforeDecode);
}

// The pixel memory a decode holds at its peak. JPEG decodes straight to within twice the side
// asked for; the other formats decode whole and scale afterwards.
qint64 decodeBytes(const QString& path, std::optional<QSize> stored, double maxDimension)
{
    if (!stored)
        return 0;
    qint64 pixels = qint64(stored->width()) * stored->height();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if ((suffix == u"jpg" || suffix == u"jpeg") && std::isfinite(maxDimension) && maxDimension > 0) {
        const double side = 2 * std::min(maxDimension, double(1 << 20));
        pixels = std::min(pixels, qint64(side * side));
    }
    return pixels * 4;
}

// Waits for the decode's memory, then decodes, unless the requester gave up first: a photo
// the user stepped past is never decoded once its turn comes. The estimate is the full-size
// picture, as some formats decode whole before scaling; it is made from the header the
// decode itself reads, so the file is opened once.
std::optional<QImage> decodeWithinBudget(const QString& path, double maxDimension, const CancellationToken& cancellation)
{
    const auto abandoned = [&cancellation] { return cancellation.isCancelled(); };
    if (abandoned())
        return std::nullopt;
    std::optional<DecodeByteBudget::Lease> lease;
    return decodeScaledTo(path, maxDimension, [&](std::optional<QSize> stored) {
        auto taken = DecodeByteBudget::shared().take(decodeBytes(path, stored, maxDimension), abandoned);
        if (taken)
            lease.emplace(std::move(*taken));
        return lease.has_value();
    });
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

    const AsyncSemaphore::Guard slot = co_await ImageLoadLimiter::shared().acquire();
    if (cancellation.isCancelled())
        co_return std::nullopt;
    // Another load may have filled the entry while this one waited.
    if (auto cached = ImageCache::shared().object(key))
        co_return cached;

    std::optional<QImage> loaded;
    const QString rest = PhotoIdentifier::rest(photoIdentifier);
    if (kind == PhotoIdentifier::Kind::File) {
        auto decoding = decodeOffMain(rest, std::max(targetSize.width(), targetSize.height()), cancellation);
        loaded = co_await decoding;
    } else {
        const auto asset = photoLibraryService->asset(rest);
        if (!asset)
            co_return std::nullopt;
        auto loading = photoLibraryService->loadImage(*asset, targetSize);
        loaded = co_await loading;
    }
    // A failed load is not remembered, so the next request tries again.
    if (loaded && !loaded->isNull())
        ImageCache::shared().setObject(key, *loaded, ImageCache::cost(*loaded));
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
    // A cancel wakes the decode if it still waits for memory, so it leaves the queue at once.
    const CancellationToken::Subscription wake
        = cancellation.subscribe([] { DecodeByteBudget::shared().wakeAll(); });
    // Made outside the co_await: GCC 12 destroys a lambda built inside one twice.
    QFuture<std::optional<QImage>> decoded = QtConcurrent::run(&decodingPool(), [path, maxDimension, cancellation] {
        return decodeWithinBudget(path, maxDimension, cancellation);
    });
    std::optional<QImage> image = co_await decoded;
    co_return image;
}

std::optional<QImage> ImageSourceService::decodeThumbnail(const QString& path, double maxDimension)
{
    return decodeScaledTo(path, maxDimension);
}

std::optional<QSize> ImageSourceService::pixelSize(const QString& path)
{
    return ImageDecoder::storedPixelSize(path);
}
