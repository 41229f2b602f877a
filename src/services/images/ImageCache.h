#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QMultiHash>
#include <QSize>
#include <QString>

#include <list>
#include <mutex>
#include <optional>

// Decoded images shared by every screen, keyed by photo and requested size. Bounded both in
// entries and in bytes of pixels; the least recently used entries go first. Thread-safe.
class ImageCache {
public:
    static constexpr qsizetype defaultCountLimit = 1500;
    static constexpr qint64 defaultCostLimit = 314572800; // 300 MiB

    // The process-wide cache.
    static ImageCache& shared();

    ImageCache(qsizetype countLimit, qint64 costLimit);

    // "<identifier>|<larger side truncated to a whole number>": 200.7 x 150 and 200.2 x 199
    // share one entry.
    static QString key(const QString& photoIdentifier, double width, double height);
    // What an image costs: four bytes a pixel.
    static qint64 cost(const QImage& image);

    std::optional<QImage> object(const QString& key);
    // An entry dearer than the whole budget is not kept. `fullSize` is the photo's whole
    // upright size when the image is exactly the photo fitted to its key's side, so that a
    // smaller picture of it can be scaled from this one; empty when that is not known.
    void setObject(const QString& key, const QImage& image, qint64 cost, QSize fullSize = {});

    // A cached picture of a photo together with the photo's whole upright size.
    struct Picture {
        QImage image;
        QSize fullSize;
    };
    // The cached pictures of the photo whose whole size is known, in no particular order.
    // Does not count as a use of them.
    QList<Picture> picturesOf(const QString& photoIdentifier) const;
    void removeAllObjects();

    qsizetype count() const;
    qint64 totalCost() const;

private:
    struct Entry {
        QString key;
        QImage image;
        qint64 cost;
        QSize fullSize;
    };
    using Position = std::list<Entry>::iterator;
    static QString photoOf(const QString& key);
    void eraseLocked(Position position);
    void evictLocked();

    const qsizetype m_countLimit;
    const qint64 m_costLimit;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, Position> m_index;
    QMultiHash<QString, Position> m_byPhoto; // entries with a known full size, by photo identifier
    qint64 m_totalCost = 0;
};
