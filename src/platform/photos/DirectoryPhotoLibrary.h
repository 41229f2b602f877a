#pragma once

#include "platform/photos/CaptureDateIndex.h"
#include "platform/photos/PhotoLibrary.h"

#include <memory>
#include <mutex>

class DesktopIntegration;
class Presenter;

// The photo library on Linux: every image file below one folder (the folder walk's
// extensions, hidden entries skipped, no links followed) is an asset whose local identifier
// is its path relative to that folder. The creation date is the EXIF capture date, else the
// file's modification time, remembered in a small index so that a listing reads only files
// that are new or changed. Deleting asks the presenter, then moves the files to the Trash,
// all or nothing. An identifier that would resolve outside the folder names no asset, and a
// file whose name is not valid UTF-8 is no asset at all: no identifier could name it.
class DirectoryPhotoLibrary : public PhotoLibrary, public std::enable_shared_from_this<DirectoryPhotoLibrary> {
public:
    // Without a presenter or a desktop, deleting is refused.
    DirectoryPhotoLibrary(QString rootPath, QString indexFilePath, std::shared_ptr<Presenter> presenter = nullptr,
                          std::shared_ptr<DesktopIntegration> desktop = nullptr);

    // $TRELVANE_PHOTO_LIBRARY when set, else "Photos Library.photoslibrary" in the Pictures
    // folder, or in the home folder when there is no Pictures folder.
    static QString defaultRootPath();
    // In Trelvane's data folder.
    static QString defaultIndexPath();

    QString rootPath() const override { return m_root; }
    int unreadableNameCount() const override { return m_unreadableNames; }
    std::optional<QString> filePath(const QString& localIdentifier) const override;

    QList<PhotoAsset> fetchAllImageAssets() override;
    QList<PhotoAsset> fetchAssets(const QStringList& localIdentifiers) override;
    QList<PhotoAssetResource> resources(const PhotoAsset& asset) override;
    QCoro::Task<std::optional<QImage>> requestImage(PhotoAsset asset, QSize bounds) override;
    std::optional<QImage> readImage(const PhotoAsset& asset, QSize bounds, const CancellationToken& stop) override;
    QCoro::Task<bool> writeResource(PhotoAssetResource resource, QString destinationPath) override;
    QCoro::Task<PhotoDeletionResult> deleteAssets(QList<PhotoAsset> assets) override;

private:
    Date creationDate(const QString& relativePath, const QString& absolutePath, CaptureDateIndex::Stamp stamp);

    QString m_root;
    std::shared_ptr<Presenter> m_presenter;
    std::shared_ptr<DesktopIntegration> m_desktop;
    std::mutex m_indexLock; // the fetches may run on several threads at once
    CaptureDateIndex m_index;
    int m_unreadableNames = 0;
};
