#pragma once

#include "services/records/FaceRecord.h"
#include "services/records/PersonRecord.h"
#include "services/records/ScannedAssetInfo.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// The whole scan state, a plain value. Data read from a file keeps the schema version it
// was read with; every save writes the current one.
struct LibraryScanData {
    static constexpr qint64 currentSchemaVersion = 2;

    qint64 schemaVersion = currentSchemaVersion;
    QList<PersonRecord> persons;             // in order of creation
    QList<FaceRecord> faces;                 // in order of assignment
    QSet<QString> scannedAssetIDs;           // photo identifiers the incremental scan skips
    QHash<QString, ScannedAssetInfo> assetInfo; // keyed by photo identifier

    friend bool operator==(const LibraryScanData&, const LibraryScanData&) = default;
};
