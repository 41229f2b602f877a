#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The photos of the scan data that a scan found missing once its listings were done: files
// of folder sources and items of the photo library. A photo the listing found may be one of
// them, moved within its source (into a subfolder, say): when its content hash equals a
// missing photo's of the same label and kind, and so does its size where both are known, it
// takes that photo's place. What no photo took is removed only where the source can be
// trusted to show it gone.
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
    // The missing photo of that label with this content that the photo named `identifier`
    // takes over, which leaves the set; nothing when none is left. Among exact copies, the one
    // with the same file name goes first, then the others by file name, so several copies
    // moved at once keep their own records whatever order they are analysed in.
    std::optional<Photo> take(const QString& identifier, const QString& sourceLabel, const QString& duplicateHash,
                              std::optional<qint64> fileSize);
    // The photos no photo took that are proven gone.
    QList<Photo> provenGone() const;

private:
    QList<Photo> m_photos;
    QList<bool> m_taken;
    QHash<QString, QList<qsizetype>> m_byContent; // kind, label and hash -> indexes, by file name
};
