#pragma once

#include "platform/photos/PhotoLibrary.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The one place that talks to the photo library: listing its images for a scan, checking
// which stored identifiers still exist, loading an image, exporting an original, deleting and
// naming. Works with bare local identifiers; the "photos:" prefix is the callers' business.
// Used on the GUI thread, except asset, readImage and filePath, which any thread may call.
// Nothing here throws: failure is an empty answer.
class PhotoLibraryService {
public:
    static constexpr qsizetype lookupChunkSize = 500;

    // What one deletion did with the identifiers it was given.
    struct Deletion {
        QSet<QString> deleted;     // moved to the Trash
        QSet<QString> alreadyGone; // named no photo while the library's folder was there
        // Why the found photos stayed when the Trash refused one, unreachable when the library's
        // folder is not there; none when the user declined.
        TrashProblem problem = TrashProblem::none;
    };

    // Over the process-wide library, as every screen makes one.
    PhotoLibraryService();
    explicit PhotoLibraryService(std::shared_ptr<PhotoLibrary> library);

    // Image assets only, newest creation date first.
    QList<PhotoAsset> fetchAllImageAssets() const;
    // Entries the last listing left out because their names are not valid UTF-8.
    int unreadableNamesInLastListing() const;
    // The asset with this identifier, if it still exists.
    std::optional<PhotoAsset> asset(const QString& localIdentifier) const;
    // Those of the identifiers that still name an asset, asked in chunks of 500.
    QSet<QString> existingIdentifiers(const QStringList& among) const;
    // The asset's image fitted whole within the target size, upright.
    QCoro::Task<std::optional<QImage>> loadImage(PhotoAsset asset, QSizeF targetSize) const;
    // The same, read on the calling thread (a scan's worker); nothing once `stop` is cancelled.
    std::optional<QImage> readImage(const PhotoAsset& asset, QSizeF targetSize, const CancellationToken& stop) const;
    // Writes the asset's original into the folder under its own name, or the first free
    // numbered variant of it. The written file's path, or nothing.
    QCoro::Task<std::optional<QString>> exportOriginal(PhotoAsset asset, QString folder) const;
    // One confirmed deletion of every asset found among the identifiers, each once however
    // often it is named: all of them are deleted when it went through, none when it was
    // declined or failed. Those not found are already gone when the library's folder is there
    // (deleted or moved by hand); with the folder missing they are neither.
    QCoro::Task<Deletion> deleteAssets(QStringList localIdentifiers) const;
    // The file name the asset was imported with.
    std::optional<QString> originalFilename(const QString& localIdentifier) const;
    // The absolute path of the library's folder; empty when it keeps none.
    QString libraryFolder() const;
    // The absolute path of the item's file, or nothing when it names no item.
    std::optional<QString> filePath(const QString& localIdentifier) const;

private:
    std::optional<PhotoAssetResource> chosenResource(const PhotoAsset& asset) const;

    std::shared_ptr<PhotoLibrary> m_library;
};
