#include "engine/FaceReanalysis.h"

#include "services/analysis/ImageAnalysis.h"

#include <algorithm>
#include <tuple>
#include <vector>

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

// An embedding of the current version joins the person's; an empty one (of a person none
// of whose faces was analysed again yet) is started by it.
void addToEmbedding(PersonRecord& person, const std::vector<float>& embedding)
{
    if (person.representativeEmbedding.empty()) {
        person.representativeEmbedding = embedding;
        person.faceCount = 1;
    } else {
        person.addEmbedding(embedding);
    }
}

} // namespace

FaceReanalysis::Outcome FaceReanalysis::apply(LibraryScanData& data, const QList<DetectedFace>& faces,
                                  const QString& photoIdentifier)
{
    const QList<qsizetype> stored = storedFacesOn(data, photoIdentifier);
    std::vector<std::tuple<double, qsizetype, qsizetype>> pairs; // overlap, stored row, new face
    for (qsizetype row : stored) {
        const std::optional<QRectF>& box = data.faces.at(row).boundingBox;
        if (!box)
            continue;
        for (qsizetype j = 0; j < faces.size(); ++j)
            if (const double o = overlap(*box, faces[j].boundingBox); o >= minimumOverlap)
                pairs.emplace_back(o, row, j);
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });

    Outcome outcome;
    QSet<qsizetype> takenRows;
    QSet<qsizetype> takenFaces;
    for (const auto& [o, row, j] : pairs) {
        if (takenRows.contains(row) || takenFaces.contains(j))
            continue;
        takenRows.insert(row);
        takenFaces.insert(j);
        FaceRecord& face = data.faces[row];
        const std::optional<QRectF> oldBox = face.boundingBox;
        face.boundingBox = faces[j].boundingBox;
        outcome.changedPeople.insert(face.personID);
        ++outcome.pairedFaces;
        const qsizetype personRow = rowOfPerson(data, face.personID);
        if (personRow < 0)
            continue;
        PersonRecord& person = data.persons[personRow];
        addToEmbedding(person, faces[j].embedding);
        // The thumbnail stays on the same face, in its new box.
        if (person.representativeAssetID == photoIdentifier && person.representativeFaceBox == oldBox)
            person.representativeFaceBox = face.boundingBox;
    }
    return outcome;
}

QList<qsizetype> FaceReanalysis::storedFacesOn(const LibraryScanData& data, const QString& photoIdentifier)
{
    const auto valid = [&](const QList<std::pair<qsizetype, QUuid>>& rows) {
        return std::all_of(rows.cbegin(), rows.cend(), [&](const auto& entry) {
            return entry.first < data.faces.size() && data.faces.at(entry.first).id == entry.second
                && data.faces.at(entry.first).assetLocalIdentifier == photoIdentifier;
        });
    };
    if (!m_faceRowsBuilt || !valid(m_faceRows.value(photoIdentifier))) {
        m_faceRowsBuilt = true;
        m_faceRows.clear();
        for (qsizetype row = 0; row < data.faces.size(); ++row) {
            const FaceRecord& face = data.faces.at(row);
            if (data.photosToAnalyseAgain.contains(face.assetLocalIdentifier))
                m_faceRows[face.assetLocalIdentifier].append({row, face.id});
        }
    }
    QList<qsizetype> rows;
    for (const auto& entry : m_faceRows.value(photoIdentifier))
        rows.append(entry.first);
    return rows;
}

qsizetype FaceReanalysis::rowOfPerson(const LibraryScanData& data, const QUuid& personId)
{
    const auto found = m_personRows.constFind(personId);
    if (found != m_personRows.cend() && *found < data.persons.size() && data.persons.at(*found).id == personId)
        return *found;
    m_personRows.clear();
    // A damaged file may hold an id twice: the first row counts, as in the assignment of new
    // faces.
    for (qsizetype row = data.persons.size() - 1; row >= 0; --row)
        m_personRows.insert(data.persons.at(row).id, row);
    return m_personRows.value(personId, -1);
}
