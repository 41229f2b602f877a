/*
 * Answers photo library calls from a list of items and records the requests for the test to check.
 * With holdImageRequests set, each image request or read joins m_held and waits until
 * releaseOldestHeld() lets it go, oldest first. Coroutine requests wait on a promise, while
 * blocking reads wait on a gate with its own mutex.
 */
#include "FakePhotoLibrary.h"

#include <QCoroFuture>
#include <QFile>

#include <algorithm>

// A null image is replaced here, so a test that wants an item without one clears it through the
// returned reference. Use that reference before the next add(), which may move the items.
FakePhotoLibrary::Item& FakePhotoLibrary::add(const QString& localIdentifier, Date creationDate, QImage image)
{
    if (image.isNull()) {
        image = QImage(16, 12, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::darkCyan);
    }
    Item item{{localIdentifier, creationDate}, image,
              {{PhotoAssetResource::Type::Photo, localIdentifier.section(u'/', -1), localIdentifier}},
              "bytes of " + localIdentifier.toUtf8()};
    items.append(item);
    return items.last();
}

const FakePhotoLibrary::Item* FakePhotoLibrary::find(const QString& localIdentifier) const
{
    for (const Item& item : items) {
        if (item.asset.localIdentifier == localIdentifier)
            return &item;
    }
    return nullptr;
}

// The entry leaves the list under m_mutex but is released after the lock is dropped, so whatever
// continues can take that mutex again.
bool FakePhotoLibrary::releaseOldestHeld()
{
    Held held;
    {
        std::lock_guard lock(m_mutex);
        if (m_held.empty())
            return false;
        held = m_held.front();
        m_held.erase(m_held.begin());
    }
    if (held.promise)
        held.promise->finish();
    if (held.gate) {
        std::lock_guard lock(held.gate->mutex);
        held.gate->open = true;
        held.gate->opened.notify_all();
    }
    return true;
}

qsizetype FakePhotoLibrary::heldCount() const
{
    std::lock_guard lock(m_mutex);
    return qsizetype(m_held.size());
}

void FakePhotoLibrary::record(const QString& localIdentifier, QSize bounds)
{
    std::lock_guard lock(m_mutex);
    imageRequests.append(localIdentifier);
    imageRequestBounds.push_back(bounds);
}

// Fits the image into the bounds, enlarging it if need be: 16 x 12 in 100 x 100 gives 100 x 75.
std::optional<QImage> FakePhotoLibrary::imageOf(const QString& localIdentifier, QSize bounds) const
{
    const Item* item = find(localIdentifier);
    if (!item || item->image.isNull())
        return std::nullopt;
    return item->image.scaled(bounds, Qt::KeepAspectRatio);
}

QList<PhotoAsset> FakePhotoLibrary::fetchAllImageAssets()
{
    QList<PhotoAsset> assets;
    for (const Item& item : items)
        assets.append(item.asset);
    // Newest first; items with equal dates keep the order they were added in.
    std::stable_sort(assets.begin(), assets.end(),
                     [](const PhotoAsset& a, const PhotoAsset& b) { return a.creationDate > b.creationDate; });
    return assets;
}

QList<PhotoAsset> FakePhotoLibrary::fetchAssets(const QStringList& localIdentifiers)
{
    {
        // Fetches come from workers too, as on the real library.
        const std::lock_guard lock(m_mutex);
        fetchRequests.push_back(localIdentifiers);
        fetchThreads.push_back(QThread::currentThread());
    }
    QList<PhotoAsset> assets;
    // Results follow the order asked for, and unknown identifiers are left out.
    for (const QString& identifier : localIdentifiers) {
        if (const Item* item = find(identifier))
            assets.append(item->asset);
    }
    return assets;
}

QList<PhotoAssetResource> FakePhotoLibrary::resources(const PhotoAsset& asset)
{
    const Item* item = find(asset.localIdentifier);
    return item ? item->resources : QList<PhotoAssetResource>();
}

QCoro::Task<std::optional<QImage>> FakePhotoLibrary::requestImage(PhotoAsset asset, QSize bounds)
{
    // Recorded before any wait, so a test can see a request that is still held.
    record(asset.localIdentifier, bounds);
    if (holdImageRequests) {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QFuture<void> released = promise->future();
        {
            std::lock_guard lock(m_mutex);
            m_held.push_back({promise, nullptr});
        }
        co_await released;
    }
    // Looked up only after the release, so changes made to the item meanwhile show.
    co_return imageOf(asset.localIdentifier, bounds);
}

std::optional<QImage> FakePhotoLibrary::readImage(const PhotoAsset& asset, QSize bounds, const CancellationToken& stop)
{
    record(asset.localIdentifier, bounds);
    if (holdImageRequests) {
        auto gate = std::make_shared<Gate>();
        {
            std::lock_guard lock(m_mutex);
            m_held.push_back({nullptr, gate});
        }
        std::unique_lock lock(gate->mutex);
        while (!gate->open) {
            // Cancelling does not signal the gate, so the wait below wakes every 10 ms to look.
            if (stop.isCancelled()) {
                // The gate's lock is dropped before m_mutex is taken, so the two are not held
                // together. If the read was released at the same moment, its entry is already gone
                // and nothing is erased.
                lock.unlock();
                std::lock_guard heldLock(m_mutex);
                std::erase_if(m_held, [&](const Held& held) { return held.gate == gate; });
                return std::nullopt;
            }
            gate->opened.wait_for(lock, std::chrono::milliseconds(10));
        }
    }
    // Catches a stop for reads that were not held, or that were released after being cancelled.
    if (stop.isCancelled())
        return std::nullopt;
    return imageOf(asset.localIdentifier, bounds);
}

QCoro::Task<bool> FakePhotoLibrary::writeResource(PhotoAssetResource resource, QString destinationPath)
{
    writes.emplace_back(resource.localIdentifier, destinationPath);
    const Item* item = find(resource.localIdentifier);
    // NewOnly makes an existing destination a failure instead of overwriting it. The attempt is in
    // `writes` either way.
    QFile file(destinationPath);
    if (!item || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        co_return false;
    co_return file.write(item->bytes) == item->bytes.size();
}

QCoro::Task<PhotoDeletionResult> FakePhotoLibrary::deleteAssets(QList<PhotoAsset> assets)
{
    deletionRequests.push_back(assets);
    // Items go only when the configured answer is success, so a refused deletion leaves the
    // library as it was.
    if (deletionAnswer.success) {
        items.removeIf([&](const Item& item) { return assets.contains(item.asset); });
    }
    co_return deletionAnswer;
}

// Only joins the names and does not look on disk: root "/lib" and "a/b.jpg" give "/lib/a/b.jpg".
std::optional<QString> FakePhotoLibrary::filePath(const QString& localIdentifier) const
{
    if (root.isEmpty() || !find(localIdentifier))
        return std::nullopt;
    return root + u'/' + localIdentifier;
}
