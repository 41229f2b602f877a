/*
 * Matches photos found by a listing to missing ones through an index built once from content keys
 * to positions in the photo list. Taking a photo only sets its flag, which both later takes and
 * the final list of gone photos skip. So the takes have to come before that list is read.
 */
#include "engine/MissingPhotos.h"

#include "services/records/PhotoIdentifier.h"

#include <algorithm>

namespace {

QString contentKey(const QString& identifier, const QString& sourceLabel, const QString& duplicateHash)
{
    // A library item never takes a file's place, nor a file a library item's, whatever the label.
    const QChar kind = PhotoIdentifier::kind(identifier) == PhotoIdentifier::Kind::Photos ? u'p' : u'f';
    return kind + duplicateHash + u'|' + sourceLabel;
}

QString fileName(const QString& identifier)
{
    const QString rest = PhotoIdentifier::rest(identifier);
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole string.
    return rest.mid(rest.lastIndexOf(u'/') + 1);
}

} // namespace

MissingPhotos::MissingPhotos(QList<Photo> photos)
    : m_photos(std::move(photos)), m_taken(m_photos.size(), false)
{
    for (qsizetype i = 0; i < m_photos.size(); ++i) {
        // A photo without a hash can't be taken over, but provenGone() may still return it.
        if (const Photo& photo = m_photos.at(i); photo.duplicateHash)
            m_byContent[contentKey(photo.identifier, photo.sourceLabel, *photo.duplicateHash)].append(i);
    }
    for (QList<qsizetype>& copies : m_byContent) {
        std::sort(copies.begin(), copies.end(), [this](qsizetype a, qsizetype b) {
            const QString& first = m_photos.at(a).identifier;
            const QString& second = m_photos.at(b).identifier;
            // Equal names fall back to the full identifier, so the order never depends on that of
            // the list passed in.
            const int byName = fileName(first).compare(fileName(second));
            return byName != 0 ? byName < 0 : first < second;
        });
    }
}

std::optional<MissingPhotos::Photo> MissingPhotos::take(const QString& identifier, const QString& sourceLabel,
                                                        const QString& duplicateHash, std::optional<qint64> fileSize)
{
    const auto copies = m_byContent.constFind(contentKey(identifier, sourceLabel, duplicateHash));
    if (copies == m_byContent.cend())
        return std::nullopt;
    const QString name = fileName(identifier);
    std::optional<qsizetype> chosen;
    for (const qsizetype index : *copies) {
        const Photo& photo = m_photos.at(index);
        // An unknown size on either side doesn't rule a copy out.
        if (m_taken.at(index) || (fileSize && photo.fileSize && *fileSize != *photo.fileSize))
            continue;
        if (fileName(photo.identifier) == name) {
            chosen = index;
            break;
        }
        // Keeps the first free copy as a fallback while the search for the same name goes on: with
        // a.jpg and b.jpg free, b.jpg takes b.jpg and c.jpg takes a.jpg.
        if (!chosen)
            chosen = index;
    }
    if (!chosen)
        return std::nullopt;
    // Flagged rather than removed, as removal would shift the positions the index holds.
    m_taken[*chosen] = true;
    return m_photos.at(*chosen);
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
