/*
 * Answers each request through the PhotoLibrary held in m_library and turns the replies into
 * optionals, sets or a Deletion. Both ways of getting an image, awaited or on the calling thread,
 * pass the target size through requestBounds first, and exporting and naming both pick their file
 * through chosenResource. The coroutines take their arguments by value and hold their own copy of
 * the library pointer, so they use this object only before their co_await.
 */
#include "services/photos/PhotoLibraryService.h"

#include "platform/log/Log.h"
#include "services/exports/ExportFiles.h"

#include <QFileInfo>

#include <cmath>

PhotoLibraryService::PhotoLibraryService() : m_library(PhotoLibrary::shared()) {}

PhotoLibraryService::PhotoLibraryService(std::shared_ptr<PhotoLibrary> library) : m_library(std::move(library)) {}

QList<PhotoAsset> PhotoLibraryService::fetchAllImageAssets() const
{
    return m_library->fetchAllImageAssets();
}

int PhotoLibraryService::unreadableNamesInLastListing() const
{
    return m_library->unreadableNameCount();
}

std::optional<PhotoAsset> PhotoLibraryService::asset(const QString& localIdentifier) const
{
    const QList<PhotoAsset> found = m_library->fetchAssets({localIdentifier});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QSet<QString> PhotoLibraryService::existingIdentifiers(const QStringList& among) const
{
    // A set, so an identifier that is named twice, even in different chunks, comes back once. An
    // empty list makes no lookup at all.
    QSet<QString> existing;
    // With 1200 identifiers the lookups cover 0 to 499, 500 to 999 and 1000 to 1199; mid()
    // shortens the last chunk by itself.
    for (qsizetype start = 0; start < among.size(); start += lookupChunkSize) {
        for (const PhotoAsset& found : m_library->fetchAssets(among.mid(start, lookupChunkSize)))
            existing.insert(found.localIdentifier);
    }
    return existing;
}

namespace {

// Whole pixels, at least one, and within what a QSize can hold; nothing for a size that is
// not finite or not positive.
std::optional<QSize> requestBounds(QSizeF targetSize)
{
    const double width = targetSize.width();
    const double height = targetSize.height();
    // The finite check is needed besides the comparisons: NaN <= 0 is false, so a NaN side would
    // otherwise pass.
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return std::nullopt;
    // Clamped while still a double, because converting a double outside int's range is undefined.
    // A target of 299.7 x 0.4 becomes 299 x 1: the floor of 0.4 is 0, which is raised to 1.
    auto side = [](double value) { return int(std::clamp(std::floor(value), 1.0, double(1 << 30))); };
    return QSize(side(width), side(height));
}

} // namespace

QCoro::Task<std::optional<QImage>> PhotoLibraryService::loadImage(PhotoAsset asset, QSizeF targetSize) const
{
    const std::optional<QSize> bounds = requestBounds(targetSize);
    if (!bounds)
        co_return std::nullopt;
    // This copy lives in the coroutine's frame and keeps the library alive while the load is
    // suspended, even if the service is destroyed meanwhile.
    const auto library = m_library;
    auto request = library->requestImage(std::move(asset), *bounds);
    std::optional<QImage> image = co_await request;
    co_return image;
}

// Runs to its end without suspending, so the asset and the token can be taken by reference, unlike
// in loadImage.
std::optional<QImage> PhotoLibraryService::readImage(const PhotoAsset& asset, QSizeF targetSize,
                                                     const CancellationToken& stop) const
{
    const std::optional<QSize> bounds = requestBounds(targetSize);
    if (!bounds)
        return std::nullopt;
    return m_library->readImage(asset, *bounds, stop);
}

// Takes the first resource of type Photo; without one it falls back to the first resource of
// whatever type, and gives nothing only when the asset has none. exportOriginal and
// originalFilename both rely on it, so the name shown and the file exported come from the same
// choice.
std::optional<PhotoAssetResource> PhotoLibraryService::chosenResource(const PhotoAsset& asset) const
{
    const QList<PhotoAssetResource> resources = m_library->resources(asset);
    for (const PhotoAssetResource& resource : resources) {
        if (resource.type == PhotoAssetResource::Type::Photo)
            return resource;
    }
    if (resources.isEmpty())
        return std::nullopt;
    return resources.first();
}

QCoro::Task<std::optional<QString>> PhotoLibraryService::exportOriginal(PhotoAsset asset, QString folder) const
{
    const auto resource = chosenResource(asset);
    if (!resource)
        co_return std::nullopt;
    // The free name is settled before the write starts, and this same path is what the caller gets
    // back on success.
    const QString destination = ExportFiles::uniqueDestinationURL(resource->originalFilename, folder);
    const auto library = m_library;
    auto writing = library->writeResource(*resource, destination);
    if (!co_await writing)
        co_return std::nullopt;
    co_return destination;
}

QCoro::Task<PhotoLibraryService::Deletion> PhotoLibraryService::deleteAssets(QStringList localIdentifiers) const
{
    // The batch is a set: an item named twice is one item to delete, not a second deletion of
    // something already gone, which would fail the whole batch.
    localIdentifiers.removeDuplicates();
    const QList<PhotoAsset> found = m_library->fetchAssets(localIdentifiers);
    Deletion deletion;
    QSet<QString> identifiers;
    for (const PhotoAsset& asset : found)
        identifiers.insert(asset.localIdentifier);
    const QString root = m_library->rootPath();
    // Whether an identifier that was not found counts as gone depends on this: with no root path,
    // or a root that is not a folder, a missing photo proves nothing and alreadyGone stays empty.
    // With the folder there, asking for A, B and B when only A is found gives alreadyGone {B}.
    const bool rootThere = !root.isEmpty() && QFileInfo(root).isDir();
    if (rootThere) {
        for (const QString& identifier : std::as_const(localIdentifiers))
            if (!identifiers.contains(identifier))
                deletion.alreadyGone.insert(identifier);
    }
    // With nothing found the library is not asked to delete, so the call ends here with whatever
    // alreadyGone holds.
    if (found.isEmpty()) {
        // A library folder that is not there may be on a drive that is not connected.
        if (!root.isEmpty() && !rootThere)
            deletion.problem = TrashProblem::unreachable;
        co_return deletion;
    }
    const auto library = m_library;
    auto deleting = library->deleteAssets(found);
    const PhotoDeletionResult result = co_await deleting;
    // A failed batch leaves deleted empty but still returns alreadyGone, which was filled before
    // the request and does not depend on its outcome.
    if (!result.success) {
        qCCritical(Log::deletion(), "Batch delete failed: %s", qUtf8Printable(result.error));
        deletion.problem = result.problem;
        co_return deletion;
    }
    // Filled only after the whole batch succeeded, from the assets that were found rather than
    // from the identifiers asked for.
    deletion.deleted = identifiers;
    co_return deletion;
}

// Gives nothing both when the identifier names no asset and when the asset has no resource to take
// a name from.
std::optional<QString> PhotoLibraryService::originalFilename(const QString& localIdentifier) const
{
    const auto found = asset(localIdentifier);
    if (!found)
        return std::nullopt;
    const auto resource = chosenResource(*found);
    if (!resource)
        return std::nullopt;
    return resource->originalFilename;
}

QString PhotoLibraryService::libraryFolder() const
{
    return m_library->rootPath();
}

std::optional<QString> PhotoLibraryService::filePath(const QString& localIdentifier) const
{
    return m_library->filePath(localIdentifier);
}
