#include "engine/FaceReanalysis.h"

#include "engine/FullLibraryScanViewModel.h"
#include "engine/PeopleAssignment.h"
#include "engine/PersonNumbering.h"
#include "services/analysis/ImageAnalysis.h"

#include <QHash>

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// Boxes of one face found by two versions of the detector overlap at least this much
// (intersection over union); two faces side by side overlap far less.
constexpr double minimumOverlap = 0.4;

double overlap(const QRectF& a, const QRectF& b)
{
    const QRectF common = a.intersected(b);
    if (common.isEmpty())
        return 0;
    const double shared = common.width() * common.height();
    const double joined = a.width() * a.height() + b.width() * b.height() - shared;
    return joined > 0 ? shared / joined : 0;
}

// For each stored face on a photo analysed again, the new face that overlaps it most, each
// new face taken once, best overlaps first; -1 where none overlaps enough.
QList<int> correspondingNewFaces(const QList<FaceRecord>& stored, const QList<FaceRecord>& fresh,
                                 const QSet<QString>& analysedAgain)
{
    QHash<QString, QList<int>> freshOn;
    for (int i = 0; i < fresh.size(); ++i)
        freshOn[fresh[i].assetLocalIdentifier].append(i);
    QList<int> corresponding(stored.size(), -1);
    std::vector<std::tuple<double, int, int>> pairs; // overlap, stored face, new face
    for (int i = 0; i < stored.size(); ++i) {
        const FaceRecord& face = stored[i];
        if (!face.boundingBox || !analysedAgain.contains(face.assetLocalIdentifier))
            continue;
        for (int j : freshOn.value(face.assetLocalIdentifier))
            if (fresh[j].boundingBox)
                if (const double o = overlap(*face.boundingBox, *fresh[j].boundingBox); o >= minimumOverlap)
                    pairs.emplace_back(o, i, j);
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
    QSet<int> taken;
    for (const auto& [o, i, j] : pairs) {
        if (corresponding[i] >= 0 || taken.contains(j))
            continue;
        corresponding[i] = j;
        taken.insert(j);
    }
    return corresponding;
}

// Each person's representative photo and box come from one of its faces; a person whose
// representative photo holds none of its faces any more takes its first face.
void fixRepresentatives(LibraryScanData& data)
{
    QHash<QUuid, QList<int>> facesOf;
    for (int i = 0; i < data.faces.size(); ++i)
        facesOf[data.faces[i].personID].append(i);
    for (PersonRecord& person : data.persons) {
        const QList<int> own = facesOf.value(person.id);
        if (own.isEmpty())
            continue;
        const bool holds = std::any_of(own.cbegin(), own.cend(), [&](int i) {
            return data.faces[i].assetLocalIdentifier == person.representativeAssetID;
        });
        if (!holds) {
            person.representativeAssetID = data.faces[own.first()].assetLocalIdentifier;
            person.representativeFaceBox = data.faces[own.first()].boundingBox;
        }
    }
}

} // namespace

FaceReanalysis::FaceReanalysis(QSet<QString> photosScannedBefore, int itemCount)
    : m_scannedBefore(std::move(photosScannedBefore)), m_itemCount(itemCount)
{
}

void FaceReanalysis::assign(const QList<DetectedFace>& faces, const QString& photoIdentifier)
{
    m_analysedAgain.insert(photoIdentifier);
    if (!faces.isEmpty())
        assignFacesToPeople({m_persons, m_faces, m_index, m_nextPersonNumber}, faces, photoIdentifier, [] {});
}

LibraryScanData FaceReanalysis::finish(const LibraryScanData& stored) const
{
    const QList<int> corresponding = correspondingNewFaces(stored.faces, m_faces, m_analysedAgain);

    // For each old person, its faces found again and the new people that took them.
    struct Votes {
        int found = 0;
        QHash<QUuid, int> byNewPerson;
    };
    QHash<QUuid, Votes> votes;
    QSet<QUuid> analysedAgainIn; // old people with a face on a photo analysed again
    for (qsizetype i = 0; i < stored.faces.size(); ++i) {
        const FaceRecord& face = stored.faces[i];
        if (m_analysedAgain.contains(face.assetLocalIdentifier))
            analysedAgainIn.insert(face.personID);
        if (corresponding[i] < 0)
            continue;
        Votes& v = votes[face.personID];
        ++v.found;
        ++v.byNewPerson[m_faces[corresponding[i]].personID];
    }

    // The new person each old person went to: the one that took most of its faces.
    QHash<QUuid, qsizetype> oldRow;
    QHash<QUuid, QUuid> wentTo;
    for (qsizetype row = 0; row < stored.persons.size(); ++row) {
        const QUuid& id = stored.persons[row].id;
        if (oldRow.contains(id))
            continue; // a damaged file may hold an id twice: the first one counts
        oldRow.insert(id, row);
        const Votes v = votes.value(id);
        for (auto it = v.byNewPerson.cbegin(); it != v.byNewPerson.cend(); ++it)
            if (2 * it.value() > v.found)
                wentTo.insert(id, it.key());
    }

    // Of the old people that went to one new person, the one that hands over name and id.
    auto handsOverBefore = [&](const QUuid& a, const QUuid& b) {
        const PersonRecord& pa = stored.persons[oldRow.value(a)];
        const PersonRecord& pb = stored.persons[oldRow.value(b)];
        const bool namedA = !FullLibraryScanViewModel::isAutomaticName(pa.name);
        const bool namedB = !FullLibraryScanViewModel::isAutomaticName(pb.name);
        if (namedA != namedB)
            return namedA;
        const int votesA = votes.value(a).byNewPerson.value(wentTo.value(a));
        const int votesB = votes.value(b).byNewPerson.value(wentTo.value(b));
        if (votesA != votesB)
            return votesA > votesB;
        return oldRow.value(a) < oldRow.value(b);
    };
    QHash<QUuid, QUuid> handedOverBy; // new person -> old person
    for (auto it = wentTo.cbegin(); it != wentTo.cend(); ++it) {
        const auto current = handedOverBy.constFind(it.value());
        if (current == handedOverBy.cend() || handsOverBefore(it.key(), current.value()))
            handedOverBy.insert(it.value(), it.key());
    }
    auto finalId = [&](const QUuid& newPerson) { return handedOverBy.value(newPerson, newPerson); };

    LibraryScanData result = stored;
    result.faces.clear();
    result.persons.clear();

    // Faces of photos not analysed again stay and follow their old person.
    QSet<QUuid> stillShown;
    for (const FaceRecord& face : stored.faces) {
        if (m_analysedAgain.contains(face.assetLocalIdentifier))
            continue;
        FaceRecord kept = face;
        if (const auto to = wentTo.constFind(face.personID); to != wentTo.cend())
            kept.personID = finalId(to.value());
        else
            stillShown.insert(face.personID);
        result.faces.append(kept);
    }
    QSet<QUuid> newPeopleWithFaces;
    for (const FaceRecord& face : m_faces) {
        // A photo removed while the scan ran stays removed.
        if (!stored.scannedAssetIDs.contains(face.assetLocalIdentifier))
            continue;
        FaceRecord fresh = face;
        fresh.personID = finalId(face.personID);
        newPeopleWithFaces.insert(face.personID);
        result.faces.append(fresh);
    }

    // An old person that went to nobody stays while photos not analysed again show it, or
    // when none of its faces was analysed again; its embedding of the old version goes.
    for (const PersonRecord& person : stored.persons) {
        if (wentTo.contains(person.id))
            continue;
        if (analysedAgainIn.contains(person.id) && !stillShown.contains(person.id))
            continue;
        PersonRecord kept = person;
        kept.representativeEmbedding.clear();
        result.persons.append(kept);
    }

    // The new people, with the names and ids handed over.
    QSet<qsizetype> numberedAt;
    QList<PersonRecord> keepingNames = result.persons;
    for (const PersonRecord& fresh : m_persons) {
        if (!newPeopleWithFaces.contains(fresh.id))
            continue;
        PersonRecord person = fresh;
        if (const auto by = handedOverBy.constFind(fresh.id); by != handedOverBy.cend()) {
            const PersonRecord& old = stored.persons[oldRow.value(by.value())];
            person.id = old.id;
            person.name = old.name;
            keepOldRepresentative(old, fresh.id, stored, corresponding, person);
            keepingNames.append(person);
        } else {
            numberedAt.insert(result.persons.size());
        }
        result.persons.append(person);
    }
    // The rest are numbered after every name kept, in the order they were found.
    qint64 number = firstAutomaticPersonNumber(keepingNames);
    for (qsizetype at = 0; at < result.persons.size(); ++at) {
        if (!numberedAt.contains(at))
            continue;
        result.persons[at].name = QStringLiteral("Person ") + QString::number(number);
        number = followingAutomaticPersonNumber(number, result.persons);
    }
    fixRepresentatives(result);
    return result;
}

void FaceReanalysis::keepOldRepresentative(const PersonRecord& old, const QUuid& newPerson,
                                           const LibraryScanData& stored, const QList<int>& corresponding,
                                           PersonRecord& person) const
{
    for (qsizetype i = 0; i < stored.faces.size(); ++i) {
        const FaceRecord& face = stored.faces[i];
        if (face.personID != old.id || face.assetLocalIdentifier != old.representativeAssetID
            || face.boundingBox != old.representativeFaceBox)
            continue;
        if (!m_analysedAgain.contains(face.assetLocalIdentifier)) {
            // The face stayed as it was and went with its person.
            person.representativeAssetID = old.representativeAssetID;
            person.representativeFaceBox = old.representativeFaceBox;
        } else if (corresponding[i] >= 0 && m_faces[corresponding[i]].personID == newPerson) {
            person.representativeAssetID = old.representativeAssetID;
            person.representativeFaceBox = m_faces[corresponding[i]].boundingBox;
        }
        return;
    }
}
