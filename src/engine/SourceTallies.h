#pragma once

#include "services/records/LibraryScanData.h"

#include <QHash>
#include <QSet>
#include <QString>

// The scan data's photos and faces counted by source label, so a count over the enabled
// sources costs one look-up per label instead of a walk over every photo and face. Counted
// once in full, then kept current by the engine, which reports each change of a photo's
// facts, of its scanned mark and of its faces as it makes it: a change of a photo costs a
// few look-ups, never a recount.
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
    // The labels some photo's facts carry.
    QSet<QString> carriedLabels() const;

    // The photo's facts were replaced: `before` and `after` are its labels, nothing for no
    // facts; `scanned` says whether the photo is in the scanned set meanwhile.
    void factsChanged(const QString& identifier, const QString* before, const QString* after, bool scanned);
    // The photo entered (or left) the scanned set; `label` is that of its facts, if any.
    void scannedChanged(const QString* label, bool scanned);
    // Faces were added to (a negative count: removed from) the photo.
    void facesChanged(const QString& identifier, const QString* label, int count);
    // Everything of the photo is gone: facts, scanned mark and faces. Returns how many
    // faces it had.
    int photoRemoved(const QString& identifier, const QString* label, bool scanned);
    // The photo's faces as the tallies know them.
    int facesOn(const QString& identifier) const { return m_facesOnPhoto.value(identifier); }

    friend bool operator==(const SourceTallies&, const SourceTallies&) = default;

private:
    static int sum(const QHash<QString, int>& counts, const QSet<QString>& labels);
    static void add(QHash<QString, int>& counts, const QString* label, int amount);

    QHash<QString, int> m_photos;
    QHash<QString, int> m_scannedPhotos;
    QHash<QString, int> m_faces;
    // Every face counted by its photo, with facts or not, so a photo's faces move with it
    // when its facts come, change label or go.
    QHash<QString, int> m_facesOnPhoto;
};
