#pragma once

#include <QHash>
#include <QImage>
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
    // An entry dearer than the whole budget is not kept.
    void setObject(const QString& key, const QImage& image, qint64 cost);
    void removeAllObjects();

    qsizetype count() const;
    qint64 totalCost() const;

private:
    struct Entry {
        QString key;
        QImage image;
        qint64 cost;
    };
    void evictLocked();

    const qsizetype m_countLimit;
    const qint64 m_costLimit;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    qint64 m_totalCost = 0;
};
