#pragma once

#include "services/records/FaceRecord.h"
#include "services/records/PersonRecord.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

// What removing photos does to the faces and the people, worked out apart from doing it: over
// a quarter of a million faces that takes 10-30 ms, so a deletion works it out on a worker
// from a snapshot and the GUI thread only swaps the result in.
struct AssetRemoval {
    QSet<QString> identifiers;
    QList<FaceRecord> remainingFaces; // in their order, without the faces on removed photos
    QSet<QUuid> touched;              // the people who lose faces
    // A person whose representative photo goes: the index in remainingFaces of their earliest
    // remaining face, or -1 when none remains.
    QHash<QUuid, qsizetype> newRepresentatives;

    static AssetRemoval plan(QSet<QString> identifiers, const QList<FaceRecord>& faces,
                             const QList<PersonRecord>& persons);
};
