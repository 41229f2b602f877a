#pragma once

#include "services/records/LibraryScanData.h"

#include <QHash>
#include <QSet>
#include <QString>

// The scan data's photos and faces counted by source label in one pass, so a count over the
// enabled sources costs one look-up per label instead of a walk over every photo and face.
class SourceTallies {
public:
    SourceTallies() = default;
    explicit SourceTallies(const LibraryScanData& data);

    // Photos with facts under the label.
    int photos(const QString& label) const { return m_photos.value(label); }
    // Scanned photos whose facts carry one of the labels.
    int scannedPhotos(const QSet<QString>& labels) const { return sum(m_scannedPhotos, labels); }
    // Faces on photos whose facts carry one of the labels.
    int faces(const QSet<QString>& labels) const { return sum(m_faces, labels); }

private:
    static int sum(const QHash<QString, int>& counts, const QSet<QString>& labels);

    QHash<QString, int> m_photos;
    QHash<QString, int> m_scannedPhotos;
    QHash<QString, int> m_faces;
};
