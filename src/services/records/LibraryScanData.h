#pragma once

#include "services/analysis/FaceDescriptorVersion.h"
#include "services/records/FaceRecord.h"
#include "services/records/PersonRecord.h"
#include "services/records/ScannedAssetInfo.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The whole scan state, a plain value. Data read from a file keeps the schema version it
// was read with; every save writes the current one.
struct LibraryScanData {
    static constexpr qint64 currentSchemaVersion = 2;

    qint64 schemaVersion = currentSchemaVersion;
    QList<PersonRecord> persons;             // in order of creation
    QList<FaceRecord> faces;                 // in order of assignment
    QSet<QString> scannedAssetIDs;           // photo identifiers the incremental scan skips
    QHash<QString, ScannedAssetInfo> assetInfo; // keyed by photo identifier
    // The face descriptor version that made the faces of every photo but those still to
    // analyse again, and the people's embeddings. Written with the data, so no file beside it
    // can make the data look older or newer than it is; nothing in data that did not carry it.
    std::optional<qint64> faceDescriptorVersion = kFaceDescriptorVersion;
    // Photos scanned before whose faces an older version made (a source that was off or
    // unreachable when the data changed version): the scan analyses them again.
    QSet<QString> photosToAnalyseAgain;

    friend bool operator==(const LibraryScanData&, const LibraryScanData&) = default;
};
