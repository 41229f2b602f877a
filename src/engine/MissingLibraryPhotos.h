#pragma once

#include <QList>
#include <QSet>
#include <QString>

class PhotoLibraryService;

// The library photos of the scan data that a listing of the library no longer holds, and
// whether they may count as gone: a library that still holds fewer than half of its stored
// photos, or none, is more likely unreachable than emptied. Reads only its arguments and the
// library's files, so it runs on a worker.
struct MissingLibraryPhotos {
    QStringList identifiers; // photo identifiers, "photos:" and the local identifier
    bool provenGone = false;

    // `listed` holds the local identifiers of the listing; an identifier it left out that
    // still resolves is not missing.
    static MissingLibraryPhotos find(const PhotoLibraryService& library, const QSet<QString>& listed,
                                     const QSet<QString>& scannedAssetIDs);
};
