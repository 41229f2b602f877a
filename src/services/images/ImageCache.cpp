/*
 * Keeps images in a list ordered by use, with two hashes of iterators into it: by key, and by
 * photo for entries of known full size. List iterators stay valid while other entries come and go,
 * so the hashes need no repair. The public methods that touch this state take the mutex; the
 * helpers ending in Locked expect it to be held already.
 */
#include "services/images/ImageCache.h"

#include "platform/async/Discard.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

ImageCache& ImageCache::shared()
{
    static ImageCache cache(defaultCountLimit, defaultCostLimit);
    return cache;
}

ImageCache::ImageCache(qsizetype countLimit, qint64 costLimit) : m_countLimit(countLimit), m_costLimit(costLimit) {}

QString ImageCache::key(const QString& photoIdentifier, double width, double height)
{
    // Truncation toward zero, clamped so that an absurd size still makes a key.
    const double larger = std::trunc(std::max(width, height));
    // Half the maximum, because the maximum itself rounds up to 2^63 as a double and would not fit
    // back into qint64. NaN and infinity become side 0.
    const double limit = double(std::numeric_limits<qint64>::max() / 2);
    const qint64 side = std::isfinite(larger) ? qint64(std::clamp(larger, -limit, limit)) : 0;
    return photoIdentifier + u'|' + QString::number(side);
}

qint64 ImageCache::cost(const QImage& image)
{
    return qint64(image.width()) * image.height() * 4;
}

std::optional<QImage> ImageCache::object(const QString& key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return std::nullopt;
    // Moves the node to the front without copying it, so the iterators in both hashes stay valid.
    m_entries.splice(m_entries.begin(), m_entries, *it);
    return (*it)->image;
}

void ImageCache::setObject(const QString& key, const QImage& image, qint64 cost, QSize fullSize)
{
    std::lock_guard lock(m_mutex);
    // Removed before the limits are checked, so a replacement that is too dear leaves no outdated
    // image behind.
    if (const auto it = m_index.constFind(key); it != m_index.constEnd())
        eraseLocked(*it);
    if (cost > m_costLimit || m_countLimit <= 0)
        return;
    // A size of 0 x 0 is valid to Qt though empty; made invalid here, it stays out of m_byPhoto.
    if (fullSize.isEmpty())
        fullSize = QSize();
    m_entries.push_front({key, image, cost, fullSize});
    m_index.insert(key, m_entries.begin());
    if (fullSize.isValid())
        m_byPhoto.insert(photoOf(key), m_entries.begin());
    m_totalCost += cost;
    evictLocked();
}

QList<ImageCache::Picture> ImageCache::picturesOf(const QString& photoIdentifier) const
{
    std::lock_guard lock(m_mutex);
    QList<Picture> pictures;
    for (auto it = m_byPhoto.constFind(photoIdentifier); it != m_byPhoto.constEnd() && it.key() == photoIdentifier; ++it)
        pictures.append({it.value()->image, it.value()->fullSize});
    return pictures;
}

QString ImageCache::photoOf(const QString& key)
{
    // The side is the last field: an identifier may hold '|' itself.
    return key.left(key.lastIndexOf(u'|'));
}

void ImageCache::eraseLocked(Position position)
{
    m_totalCost -= position->cost;
    m_index.remove(position->key);
    if (position->fullSize.isValid())
        m_byPhoto.remove(photoOf(position->key), position);
    // Last, since the lines above still read the entry through `position`.
    m_entries.erase(position);
}

void ImageCache::evictLocked()
{
    while (!m_entries.empty() && (qsizetype(m_entries.size()) > m_countLimit || m_totalCost > m_costLimit))
        eraseLocked(std::prev(m_entries.end()));
}

void ImageCache::removeAllObjects()
{
    // Swapped out under the lock, so other threads wait only for the swap.
    std::list<Entry> entries;
    QHash<QString, Position> index;
    QMultiHash<QString, Position> byPhoto;
    {
        std::lock_guard lock(m_mutex);
        entries.swap(m_entries);
        index.swap(m_index);
        byPhoto.swap(m_byPhoto);
        m_totalCost = 0;
    }
    // Up to the whole budget of pictures: freed on a worker, not by the caller.
    index.clear();
    byPhoto.clear();
    Discard::offGuiThread(std::move(entries));
}

qsizetype ImageCache::count() const
{
    std::lock_guard lock(m_mutex);
    return qsizetype(m_entries.size());
}

qint64 ImageCache::totalCost() const
{
    std::lock_guard lock(m_mutex);
    return m_totalCost;
}
