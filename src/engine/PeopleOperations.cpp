/*
 * Answers questions about the people in the scan data and carries out renaming, merging and
 * deleting them. Each edit changes the stored records first, then reports the affected person ids
 * through scanDataDidChange, and saves last, so the report and the save both see the finished
 * edit. The queries walk the stored faces where they need photos, and most of those keep to
 * visible ones.
 */
#include "engine/FullLibraryScanViewModel.h"

#include "engine/PhotoSetLookup.h"

#include <QRegularExpression>

int FullLibraryScanViewModel::visibleFaceCount() const
{
    return sourceTallies().faces(m_enabledSourceLabels);
}

// "Person 12" passes; "Person", "person 12" and "Person 12 b" don't. mergePerson uses this to tell
// a chosen name from a numbered one.
bool FullLibraryScanViewModel::isAutomaticName(const QString& name)
{
    // Anchored to the whole text, so a trailing line break does not pass; digits of any
    // script count, as they do for the person-number rule.
    static const QRegularExpression automatic(QStringLiteral("\\APerson \\d+\\z"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    return automatic.match(name).hasMatch();
}

int FullLibraryScanViewModel::unnamedPeopleCount() const
{
    return int(std::count_if(m_people.cbegin(), m_people.cend(),
                             [](const PersonRecord& person) { return isAutomaticName(person.name); }));
}

// Photos come in the order of the person's first face on each; two faces on one photo give one
// entry.
QStringList FullLibraryScanViewModel::photoIdentifiers(const QUuid& personId) const
{
    QStringList result;
    QSet<QString> seen;
    for (const FaceRecord& face : m_scanData.faces) {
        if (face.personID != personId || !isVisible(face.assetLocalIdentifier))
            continue;
        if (!seen.contains(face.assetLocalIdentifier)) {
            seen.insert(face.assetLocalIdentifier);
            result.append(face.assetLocalIdentifier);
        }
    }
    return result;
}

// An id that isn't stored changes nothing and saves nothing.
void FullLibraryScanViewModel::renamePerson(QUuid personId, QString name)
{
    for (PersonRecord& person : m_scanData.persons) {
        if (person.id != personId)
            continue;
        person.name = name;
        // Nobody's photos changed: the list of people is rebuilt with the new name.
        scanDataDidChange(1, PeopleChange::only({}));
        saveScanData();
        return;
    }
}

void FullLibraryScanViewModel::mergePerson(const PersonRecord& sourceArgument, const PersonRecord& targetArgument)
{
    // The ids are copied because the arguments may refer to records in the list that is changed
    // below.
    const QUuid sourceId = sourceArgument.id;
    const QUuid targetId = targetArgument.id;
    // Without this check, merging a person into itself would remove the record and leave its faces
    // with an id nobody has.
    if (sourceId == targetId)
        return;
    auto& persons = m_scanData.persons;
    const auto findIndex = [&](const QUuid& id) {
        for (qsizetype i = 0; i < persons.size(); ++i) {
            if (persons.at(i).id == id)
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype sourceIndex = findIndex(sourceId);
    const qsizetype targetIndex = findIndex(targetId);
    if (sourceIndex < 0 || targetIndex < 0)
        return;
    // The caller's copies may be stale while a scan adds faces, so the stored records decide.
    const PersonRecord source = persons.at(sourceIndex);
    // This reference holds only until removeAt below; the source is a copy, so it doesn't depend
    // on the list.
    PersonRecord& target = persons[targetIndex];
    qint64 changes = 0;

    // Hidden photos are included, or their faces would keep the removed id. Faces only change
    // owner here, so the source tallies need no update.
    for (FaceRecord& face : m_scanData.faces) {
        if (face.personID == sourceId) {
            face.personID = targetId;
            ++changes;
        }
    }

    const float s = float(source.faceCount);
    const float t = float(target.faceCount);
    const size_t length = target.representativeEmbedding.size();
    // The mean is weighted by face counts: source 0.2 with 3 faces and target 0.6 with 1 give (0.6
    // + 0.6) / 4 = 0.3. Two zero counts would divide by zero. With different lengths the target
    // keeps its own embedding, though the counts are still added.
    if (s + t > 0 && source.representativeEmbedding.size() == length) {
        for (size_t i = 0; i < length; ++i) {
            target.representativeEmbedding[i]
                = (source.representativeEmbedding[i] * s + target.representativeEmbedding[i] * t) / (s + t);
        }
        ++changes;
    }
    target.faceCount = source.faceCount + target.faceCount;
    ++changes;
    // A chosen name wins over a numbered one: "Grandma" merged into "Person 4" leaves "Grandma".
    // If both are chosen, the target's stays.
    if (!isAutomaticName(source.name) && isAutomaticName(target.name)) {
        target.name = source.name;
        ++changes;
    }
    persons.removeAt(sourceIndex);
    ++changes;

    scanDataDidChange(changes, PeopleChange::only({sourceId, targetId}));
    saveScanData();
}

void FullLibraryScanViewModel::deletePerson(QUuid personId)
{
    // Each removed face is taken off its photo's tally as it goes; a photo without facts is
    // reported with a null label.
    m_scanData.faces.removeIf([&](const FaceRecord& face) {
        if (face.personID != personId)
            return false;
        const auto info = m_scanData.assetInfo.constFind(face.assetLocalIdentifier);
        m_sourceTallies.facesChanged(face.assetLocalIdentifier,
                                     info != m_scanData.assetInfo.cend() ? &info->sourceLabel : nullptr, -1);
        return true;
    });
    m_scanData.persons.removeIf([&](const PersonRecord& person) { return person.id == personId; });
    scanDataDidChange(2, PeopleChange::only({personId}));
    saveScanData();
}

int FullLibraryScanViewModel::photosWithOtherPeopleCount(const QUuid& personId) const
{
    return photosWithOtherPeopleCount(personId, photoIdentifiers(personId));
}

// Counts photos, not faces: one photo with two other people adds 1. Visibility isn't checked here,
// so it depends on what ownPhotos holds.
int FullLibraryScanViewModel::photosWithOtherPeopleCount(const QUuid& personId, const QStringList& ownPhotos) const
{
    const QSet<QString> ownSet(ownPhotos.cbegin(), ownPhotos.cend());
    PhotoSetLookup owns(ownSet);
    QSet<QString> shared;
    for (const FaceRecord& face : m_scanData.faces) {
        if (face.personID != personId && owns.contains(face.assetLocalIdentifier))
            shared.insert(face.assetLocalIdentifier);
    }
    return int(shared.size());
}

// A photo without a visible face of these people has no key; within a photo the faces keep their
// stored order.
QHash<QString, QList<FaceRecord>> FullLibraryScanViewModel::facesByPhoto(const QSet<QUuid>& personIds) const
{
    QHash<QString, QList<FaceRecord>> result;
    for (const FaceRecord& face : m_scanData.faces) {
        if (personIds.contains(face.personID) && isVisible(face.assetLocalIdentifier))
            result[face.assetLocalIdentifier].append(face);
    }
    return result;
}
