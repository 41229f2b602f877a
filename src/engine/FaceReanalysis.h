#pragma once

#include "services/records/LibraryScanData.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <utility>

struct DetectedFace;

// Puts the faces that the current face descriptors find on a photo analysed again in the
// place of the faces stored for it, keeping every decision the user made.
//
// A new face takes the place of the stored face of the same photo that its box overlaps
// most: pairs whose intersection over union is at least 0.4 are taken greedily, best overlap
// first, each face at most once. It keeps that face's id and person, takes the new box, and
// its descriptor joins the person's embedding. A new face that overlaps no stored face is
// dropped (the user may have deleted its person); a stored face the new descriptors no
// longer find stays as it is, with its person. So no person is made, split, joined or
// removed, and names stay.
//
// The people's embeddings must be empty or of the current version already: one of an older
// version cannot be compared with the new descriptors (FaceUpgrade clears them).
class FaceReanalysis {
public:
    struct Outcome {
        QSet<QUuid> changedPeople;
        int pairedFaces = 0; // stored faces that took a new face's place
    };
    // Changes the photo's stored faces and their people's embeddings in `data`.
    Outcome apply(LibraryScanData& data, const QList<DetectedFace>& faces, const QString& photoIdentifier);

private:
    // The rows of data.faces on the photo, and the row of a person in data.persons, from
    // lookups built once and built again when a change elsewhere (a deleted person, a
    // removed photo) moved the rows. A photo whose faces move to another identifier is not
    // seen here: whoever moves them drops this object.
    QList<qsizetype> storedFacesOn(const LibraryScanData& data, const QString& photoIdentifier);
    qsizetype rowOfPerson(const LibraryScanData& data, const QUuid& personId);

    QHash<QString, QList<std::pair<qsizetype, QUuid>>> m_faceRows; // photo -> rows and face ids
    bool m_faceRowsBuilt = false;
    QHash<QUuid, qsizetype> m_personRows;
};
