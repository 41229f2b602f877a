#pragma once

#include "platform/photos/PhotoLibrary.h"

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// An in-memory photo library that records what it is asked. Image requests and reads can be
// held open until the test lets each go, to see what runs at once and in which order; a held
// read also ends, with nothing, when its stop token is cancelled. Reads come from worker
// threads: the items must not change while a scan runs.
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
    std::vector<QThread*> fetchThreads;    // the thread each fetch ran on
    QStringList imageRequests;             // local identifiers, requested or read
    std::vector<QSize> imageRequestBounds;
    std::vector<QList<PhotoAsset>> deletionRequests;
    std::vector<std::pair<QString, QString>> writes;   // local identifier, destination

    // Lets the oldest held image request or read finish. False when none is held.
    bool releaseOldestHeld();
    qsizetype heldCount() const;

    QList<PhotoAsset> fetchAllImageAssets() override;
    QList<PhotoAsset> fetchAssets(const QStringList& localIdentifiers) override;
    QList<PhotoAssetResource> resources(const PhotoAsset& asset) override;
    QCoro::Task<std::optional<QImage>> requestImage(PhotoAsset asset, QSize bounds) override;
    std::optional<QImage> readImage(const PhotoAsset& asset, QSize bounds, const CancellationToken& stop) override;
    QCoro::Task<bool> writeResource(PhotoAssetResource resource, QString destinationPath) override;
    QCoro::Task<PhotoDeletionResult> deleteAssets(QList<PhotoAsset> assets) override;
    QString rootPath() const override { return root; }
    // Below `root` under the identifier, for an item the library holds; nothing without a root.
    std::optional<QString> filePath(const QString& localIdentifier) const override;

    QList<Item> items;

private:
    // A held read waits on its gate; a held request on its promise.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    struct Held {
        std::shared_ptr<QPromise<void>> promise;
        std::shared_ptr<Gate> gate;
    };

    const Item* find(const QString& localIdentifier) const;
    void record(const QString& localIdentifier, QSize bounds);
    std::optional<QImage> imageOf(const QString& localIdentifier, QSize bounds) const;

    mutable std::mutex m_mutex; // guards the records and m_held
    std::vector<Held> m_held;
};
