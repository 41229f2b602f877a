/*
 * Keeps four running counts: photos, scanned photos and faces by label, and faces by photo. The
 * constructor counts them from the scan data; after that the change methods adjust them by
 * differences, so each change has to be reported once, with the label the photo had at that
 * moment. The label counts are all adjusted through add, which ignores a null label.
 */
#include "engine/SourceTallies.h"

SourceTallies::SourceTallies(const LibraryScanData& data)
{
    for (const ScannedAssetInfo& info : data.assetInfo)
        ++m_photos[info.sourceLabel];
    for (const QString& identifier : data.scannedAssetIDs) {
        // A scanned photo without facts has no label to count under; factsChanged adds it once
        // facts arrive.
        if (const auto info = data.assetInfo.constFind(identifier); info != data.assetInfo.cend())
            ++m_scannedPhotos[info->sourceLabel];
    }
    // Faces of one photo follow each other, so the last photo's entries are reused.
    const QString* lastIdentifier = nullptr;
    const QString* lastLabel = nullptr;
    // Points into m_facesOnPhoto, where an insertion may move entries; the loop inserts there only
    // on the line that also renews this pointer.
    int* lastCount = nullptr;
    for (const FaceRecord& face : data.faces) {
        if (!lastIdentifier || face.assetLocalIdentifier != *lastIdentifier) {
            lastIdentifier = &face.assetLocalIdentifier;
            const auto info = data.assetInfo.constFind(face.assetLocalIdentifier);
            lastLabel = info != data.assetInfo.cend() ? &info->sourceLabel : nullptr;
            lastCount = &m_facesOnPhoto[face.assetLocalIdentifier];
        }
        ++*lastCount;
        if (lastLabel)
            ++m_faces[*lastLabel];
    }
}

QSet<QString> SourceTallies::carriedLabels() const
{
    QSet<QString> labels;
    for (auto it = m_photos.cbegin(); it != m_photos.cend(); ++it) {
        if (it.value() > 0)
            labels.insert(it.key());
    }
    return labels;
}

void SourceTallies::factsChanged(const QString& identifier, const QString* before, const QString* after, bool scanned)
{
    const int faces = facesOn(identifier);
    add(m_photos, before, -1);
    add(m_photos, after, 1);
    if (scanned) {
        add(m_scannedPhotos, before, -1);
        add(m_scannedPhotos, after, 1);
    }
    // The faces follow the photo's label: with 3 faces, going from A to B takes 3 from A and gives
    // 3 to B. The count by photo stays, even when `after` is null.
    add(m_faces, before, -faces);
    add(m_faces, after, faces);
}

void SourceTallies::scannedChanged(const QString* label, bool scanned)
{
    add(m_scannedPhotos, label, scanned ? 1 : -1);
}

void SourceTallies::facesChanged(const QString& identifier, const QString* label, int count)
{
    if (count == 0)
        return;
    auto it = m_facesOnPhoto.find(identifier);
    if (it == m_facesOnPhoto.end())
        it = m_facesOnPhoto.insert(identifier, 0);
    *it += count;
    if (*it == 0)
        m_facesOnPhoto.erase(it);
    add(m_faces, label, count);
}

int SourceTallies::photoRemoved(const QString& identifier, const QString* label, bool scanned)
{
    // take() yields 0 for a photo without an entry, so faces already reported as removed are not
    // subtracted twice.
    const int faces = m_facesOnPhoto.take(identifier);
    add(m_photos, label, -1);
    if (scanned)
        add(m_scannedPhotos, label, -1);
    add(m_faces, label, -faces);
    return faces;
}

int SourceTallies::sum(const QHash<QString, int>& counts, const QSet<QString>& labels)
{
    int total = 0;
    // A label without an entry adds 0.
    for (const QString& label : labels)
        total += counts.value(label);
    return total;
}

void SourceTallies::add(QHash<QString, int>& counts, const QString* label, int amount)
{
    if (!label || amount == 0)
        return;
    auto it = counts.find(*label);
    if (it == counts.end())
        it = counts.insert(*label, 0);
    *it += amount;
    // A label whose count falls to nothing goes, so tallies kept up to date compare equal
    // to ones counted afresh.
    if (*it == 0)
        counts.erase(it);
}
