#pragma once

#include "platform/photos/PhotoLibrary.h"

#include <QFuture>
#include <QHash>
#include <QPromise>

#include <memory>
#include <vector>

// An in-memory photo library that records what it is asked. Image requests can be held open
// until the test lets each go, to see what runs at once and in which order.
class FakePhotoLibrary : public PhotoLibrary {
public:
    struct Item {
        PhotoAsset asset;
        QImage image;                          // null: the image request gives nothing
        QList<PhotoAssetResource> resources;   // defaults to one photo resource named after the id
        QByteArray bytes;                      // what writeResource writes
    };

    // Adds an image asset with a 16 x 12 image, one photo resource and a few bytes.
    Item& add(const QString& localIdentifier, Date creationDate = {}, QImage image = {});

    // Configuration.
    bool holdImageRequests = false;
    QString root;                          // empty: the library has no folder
    PhotoDeletionResult deletionAnswer{true, {}};

    // What was asked, in order.
    std::vector<QStringList> fetchRequests;
    QStringList imageRequests;             // local identifiers
    std::vector<QSize> imageRequestBounds;
    std::vector<QList<PhotoAsset>> deletionRequests;
    std::vector<std::pair<QString, QString>> writes;   // local identifier, destination

    // Lets the oldest held image request finish. False when none is held.
    bool releaseOldestHeld();
    qsizetype heldCount() const { return qsizetype(m_held.size()); }

    QList<PhotoAsset> fetchAllImageAssets() override;
    QList<PhotoAsset> fetchAssets(const QStringList& localIdentifiers) override;
    QList<PhotoAssetResource> resources(const PhotoAsset& asset) override;
    QCoro::Task<std::optional<QImage>> requestImage(PhotoAsset asset, QSize bounds) override;
    QCoro::Task<bool> writeResource(PhotoAssetResource resource, QString destinationPath) override;
    QCoro::Task<PhotoDeletionResult> deleteAssets(QList<PhotoAsset> assets) override;
    QString rootPath() const override { return root; }
    // Below `root` under the identifier, for an item the library holds; nothing without a root.
    std::optional<QString> filePath(const QString& localIdentifier) const override;

    QList<Item> items;

private:
    const Item* find(const QString& localIdentifier) const;
    std::vector<std::shared_ptr<QPromise<void>>> m_held;
};
