#pragma once

#include "platform/async/CancellationToken.h"
#include "services/photos/PhotoLibraryService.h"
#include "services/records/PersonRecord.h"

#include <QCoroTask>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

// How every screen gets pixels for a photo. Photo identifiers are "photos:" + a library
// item's local identifier or "file:" + an absolute path. Results go through the process-wide
// ImageCache, and loads take a slot of the process-wide ImageLoadLimiter, so any number of
// these services cost no more than the two shared objects. Used on the GUI thread; decoding
// runs on a pool. Failure of any kind gives nothing, never an error.
class ImageSourceService {
public:
    // Every screen passes a new gateway; the default is one over the process-wide library.
    explicit ImageSourceService(std::shared_ptr<PhotoLibraryService> photoLibraryService
                                = std::make_shared<PhotoLibraryService>());

    // The photo fitted within the target size: from the cache when the same photo was asked
    // at the same larger side, else made under a slot and cached: scaled down from a larger
    // cached picture of the same file when there is one, else loaded. Nothing, without taking a
    // slot, for an identifier of neither kind or a size that is not finite and positive.
    // A cancelled caller still waits its turn, then passes the slot straight on.
    QCoro::Task<std::optional<QImage>> image(QString photoIdentifier, QSizeF targetSize,
                                             CancellationToken cancellation = {}) const;

    // The person's representative face with a margin of 45 % of the face's size on every
    // side, cut from the photo loaded at max(600, 12 x side); without a face box, the whole
    // photo at twice the side. The crop itself is not cached; the photo is.
    QCoro::Task<std::optional<QImage>> personThumbnail(PersonRecord person, double side,
                                                       CancellationToken cancellation = {}) const;

    // decodeThumbnail() on the decoding pool, awaited, once the decode's memory fits the
    // process-wide DecodeByteBudget. Nothing, without decoding, when `cancellation` is
    // cancelled before the decode starts.
    static QCoro::Task<std::optional<QImage>> decodeOffMain(QString path, double maxDimension,
                                                            CancellationToken cancellation = {});

    // The file's image, upright, with its longer side at most maxDimension. Any thread.
    static std::optional<QImage> decodeThumbnail(const QString& path, double maxDimension);
    // The file's stored pixel dimensions, before orientation. Any thread.
    static std::optional<QSize> pixelSize(const QString& path);

private:
    std::shared_ptr<PhotoLibraryService> m_photoLibraryService;
};
