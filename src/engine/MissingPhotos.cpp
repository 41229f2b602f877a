#include "engine/MissingPhotos.h"

namespace {

QString contentKey(const QString& sourceLabel, const QString& duplicateHash)
{
    return duplicateHash + u'|' + sourceLabel;
}

} // namespace

MissingPhotos::MissingPhotos(QList<Photo> photos)
    : m_photos(std::move(photos)), m_taken(m_photos.size(), false)
{
    for (qsizetype i = 0; i < m_photos.size(); ++i) {
        if (const Photo& photo = m_photos.at(i); photo.duplicateHash)
            m_byContent.insert(contentKey(photo.sourceLabel, *photo.duplicateHash), i);
    }
}

std::optional<MissingPhotos::Photo> MissingPhotos::take(const QString& sourceLabel, const QString& duplicateHash,
                                                        std::optional<qint64> fileSize)
{
    const QString key = contentKey(sourceLabel, duplicateHash);
    for (auto it = m_byContent.find(key); it != m_byContent.end() && it.key() == key; ++it) {
        const qsizetype index = it.value();
        const Photo& photo = m_photos.at(index);
        if (m_taken.at(index) || (fileSize && photo.fileSize && *fileSize != *photo.fileSize))
            continue;
        m_taken[index] = true;
        return photo;
    }
    return std::nullopt;
}

QList<MissingPhotos::Photo> MissingPhotos::provenGone() const
{
    QList<Photo> gone;
    for (qsizetype i = 0; i < m_photos.size(); ++i) {
        if (!m_taken.at(i) && m_photos.at(i).provenGone)
            gone.append(m_photos.at(i));
    }
    return gone;
}
