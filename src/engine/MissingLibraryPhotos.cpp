/*
 * Narrows the stored library photos to those the listing left out, asks the library which of them
 * still resolve, and lets the share that survives decide whether the rest count as gone.
 */
#include "engine/MissingLibraryPhotos.h"

#include "services/photos/PhotoLibraryService.h"
#include "services/records/PhotoIdentifier.h"

MissingLibraryPhotos MissingLibraryPhotos::find(const PhotoLibraryService& library, const QSet<QString>& listed,
                                                const QSet<QString>& scannedAssetIDs)
{
    qsizetype stored = 0;
    QStringList unlisted; // local identifiers
    for (const QString& identifier : scannedAssetIDs) {
        if (PhotoIdentifier::kind(identifier) != PhotoIdentifier::Kind::Photos)
            continue;
        // Listed photos count too, since the share below is taken of all stored library photos.
        ++stored;
        if (QString local = PhotoIdentifier::rest(identifier); !listed.contains(local))
            unlisted.append(std::move(local));
    }
    MissingLibraryPhotos missing;
    if (unlisted.isEmpty())
        return missing;
    const QSet<QString> resolving = library.existingIdentifiers(unlisted);
    for (const QString& local : std::as_const(unlisted))
        if (!resolving.contains(local))
            missing.identifiers.append(PhotoIdentifier::forLibraryItem(local));
    const qsizetype existing = stored - missing.identifiers.size();
    // Exactly half is enough: of 4 stored, 2 missing give 4 >= 4, while 3 missing give 2 < 4.
    missing.provenGone = existing > 0 && 2 * existing >= stored;
    return missing;
}
