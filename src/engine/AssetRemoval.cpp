/*
 * Works out a removal in two passes: the first marks the people whose representative photo goes,
 * the second walks the faces once, dropping those on removed photos while finding each marked
 * person's earliest remaining face. Nothing passed in is changed.
 */
#include "engine/AssetRemoval.h"

#include "engine/PhotoSetLookup.h"

AssetRemoval AssetRemoval::plan(QSet<QString> identifiers, const QList<FaceRecord>& faces,
                                const QList<PersonRecord>& persons)
{
    AssetRemoval removal;
    removal.identifiers = std::move(identifiers);
    for (const PersonRecord& person : persons) {
        if (removal.identifiers.contains(person.representativeAssetID))
            removal.newRepresentatives.insert(person.id, -1);
    }
    // Counts marked people still without a face, so the lookup below stops once it reaches zero.
    // Anyone left over keeps -1.
    qsizetype unfound = removal.newRepresentatives.size();
    PhotoSetLookup removed(removal.identifiers);
    // Copied from the first face that goes: removing only photos without faces (files gone
    // missing, say) shares the list as it is.
    bool copying = false;
    for (qsizetype i = 0; i < faces.size(); ++i) {
        const FaceRecord& face = faces.at(i);
        if (removed.contains(face.assetLocalIdentifier)) {
            if (!copying) {
                removal.remainingFaces = QList<FaceRecord>(faces.cbegin(), faces.cbegin() + i);
                removal.remainingFaces.reserve(faces.size());
                copying = true;
            }
            removal.touched.insert(face.personID);
            continue;
        }
        // The index must be right for remainingFaces, not for faces. Until something is dropped
        // both agree, so i serves; afterwards it is the list's size, read before this face is
        // appended. With faces A, B, C and B removed, C gets 1, not 2.
        if (unfound > 0) {
            const auto wanted = removal.newRepresentatives.find(face.personID);
            if (wanted != removal.newRepresentatives.end() && *wanted < 0) {
                *wanted = copying ? removal.remainingFaces.size() : i;
                --unfound;
            }
        }
        if (copying)
            removal.remainingFaces.append(face);
    }
    if (!copying)
        removal.remainingFaces = faces;
    return removal;
}
