#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The file photos of the scan data that a scan found missing once its folder walks were
// done. A file the walk found may be one of them, moved within its source (into a subfolder,
// say): when its content hash equals a missing photo's of the same label, and so does its
// size where both are known, it takes that photo's place. What no file took is removed only
// where a folder that can be trusted shows it gone.
class MissingPhotos {
public:
    struct Photo {
        QString identifier;
        QString sourceLabel;
        std::optional<QString> duplicateHash;
        std::optional<qint64> fileSize;
        bool provenGone = false;
    };

    MissingPhotos() = default;
    explicit MissingPhotos(QList<Photo> photos);

    bool isEmpty() const { return m_photos.isEmpty(); }
    // The missing photo of that label with this content, which leaves the set; nothing when
    // none is left.
    std::optional<Photo> take(const QString& sourceLabel, const QString& duplicateHash, std::optional<qint64> fileSize);
    // The photos no file took that are proven gone.
    QList<Photo> provenGone() const;

private:
    QList<Photo> m_photos;
    QList<bool> m_taken;
    QMultiHash<QString, qsizetype> m_byContent; // label and hash -> index into m_photos
};
