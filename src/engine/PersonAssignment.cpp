#include "engine/FullLibraryScanViewModel.h"

#include "engine/PeopleMatchIndex.h"
#include "engine/PersonNumbering.h"
#include "services/analysis/ImageAnalysis.h"

#include <algorithm>

namespace {

const QString automaticNamePrefix = QStringLiteral("Person ");

} // namespace

void FullLibraryScanViewModel::syncPeopleMatchIndex()
{
    if (!m_peopleMatchIndex)
        m_peopleMatchIndex = std::make_shared<PeopleMatchIndex>();
    else if (m_peopleMatchRevision == m_scanRevision)
        return;
    // Something other than the scan changed the people (a rename, merge or deletion on the
    // People screen meanwhile): start again from the stored list.
    m_peopleMatchIndex->clear();
    for (const PersonRecord& person : std::as_const(m_scanData.persons))
        m_peopleMatchIndex->append(person.representativeEmbedding);
    m_peopleMatchRevision = m_scanRevision;
}

void FullLibraryScanViewModel::assignFaces(const QList<DetectedFace>& faces, const QString& photoIdentifier)
{
    if (faces.isEmpty())
        return;
    syncPeopleMatchIndex();
    PeopleMatchIndex& index = *m_peopleMatchIndex;

    for (const DetectedFace& face : faces) {
        FaceRecord record{QUuid::createUuid(), {}, photoIdentifier, face.boundingBox};
        const int match = index.bestMatch(face.embedding);
        if (match < 0) {
            PersonRecord person{QUuid::createUuid(),
                                automaticNamePrefix + QString::number(m_nextPersonNumber),
                                face.embedding,
                                1,
                                photoIdentifier,
                                face.boundingBox};
            m_nextPersonNumber = followingAutomaticPersonNumber(m_nextPersonNumber, m_scanData.persons);
            record.personID = person.id;
            index.append(person.representativeEmbedding);
            m_scanData.persons.append(std::move(person));
            scanDataDidChange();
        } else {
            record.personID = m_scanData.persons[match].id;
            // The first person with that id takes the face: rows and people correspond one
            // to one, but a damaged file may hold an id twice.
            const auto first = std::find_if(m_scanData.persons.cbegin(), m_scanData.persons.cbegin() + match + 1,
                                            [&](const PersonRecord& p) { return p.id == record.personID; });
            const int row = int(first - m_scanData.persons.cbegin());
            PersonRecord& person = m_scanData.persons[row];
            person.addEmbedding(face.embedding);
            index.update(row, person.representativeEmbedding);
            scanDataDidChange();
        }
        m_scanData.faces.append(std::move(record));
        scanDataDidChange();
        m_peopleMatchRevision = m_scanRevision;
    }
}
