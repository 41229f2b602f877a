#include "engine/SourceTallies.h"

SourceTallies::SourceTallies(const LibraryScanData& data)
{
    for (const ScannedAssetInfo& info : data.assetInfo)
        ++m_photos[info.sourceLabel];
    for (const QString& identifier : data.scannedAssetIDs) {
        if (const auto info = data.assetInfo.constFind(identifier); info != data.assetInfo.cend())
            ++m_scannedPhotos[info->sourceLabel];
    }
    // Faces of one photo follow each other, so the last photo's label is reused.
    const QString* lastIdentifier = nullptr;
    const QString* lastLabel = nullptr;
    for (const FaceRecord& face : data.faces) {
        if (!lastIdentifier || face.assetLocalIdentifier != *lastIdentifier) {
            lastIdentifier = &face.assetLocalIdentifier;
            const auto info = data.assetInfo.constFind(face.assetLocalIdentifier);
            lastLabel = info != data.assetInfo.cend() ? &info->sourceLabel : nullptr;
        }
        if (lastLabel)
            ++m_faces[*lastLabel];
    }
}

int SourceTallies::sum(const QHash<QString, int>& counts, const QSet<QString>& labels)
{
    int total = 0;
    for (const QString& label : labels)
        total += counts.value(label);
    return total;
}
