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
    qsizetype unfound = removal.newRepresentatives.size();
    PhotoSetLookup removed(removal.identifiers);
    removal.remainingFaces.reserve(faces.size());
    for (const FaceRecord& face : faces) {
        if (removed.contains(face.assetLocalIdentifier)) {
            removal.touched.insert(face.personID);
            continue;
        }
        if (unfound > 0) {
            const auto wanted = removal.newRepresentatives.find(face.personID);
            if (wanted != removal.newRepresentatives.end() && *wanted < 0) {
                *wanted = removal.remainingFaces.size();
                --unfound;
            }
        }
        removal.remainingFaces.append(face);
    }
    return removal;
}
