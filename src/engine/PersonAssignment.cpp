/*
 * Gives each detected face to a matching or a new person while keeping the match index, the face
 * tallies and the revision in step. assignFaces brings the index up to date, then passes the
 * stored lists by reference to assignFacesToPeople. That loop updates the index as it goes, so a
 * face can match a person created for an earlier face of the same photo.
 */
#include "engine/FullLibraryScanViewModel.h"

#include "engine/PeopleAssignment.h"
#include "engine/PeopleMatchIndex.h"
#include "engine/PersonNumbering.h"
#include "services/analysis/ImageAnalysis.h"

#include <algorithm>

namespace {

// Followed by digits, this has to fit the pattern in isAutomaticName, or new people would count as
// named by hand.
const QString automaticNamePrefix = QStringLiteral("Person ");

} // namespace

void assignFacesToPeople(PeopleUnderAssignment people, const QList<DetectedFace>& faces,
                         const QString& photoIdentifier, const std::function<void()>& changed)
{
    PeopleMatchIndex& index = people.index;
    for (const DetectedFace& face : faces) {
        FaceRecord record{QUuid::createUuid(), {}, photoIdentifier, face.boundingBox};
        const int match = index.bestMatch(face.embedding);
        if (match < 0) {
            PersonRecord person{QUuid::createUuid(),
                                automaticNamePrefix + QString::number(people.nextPersonNumber),
                                face.embedding,
                                1,
                                photoIdentifier,
                                face.boundingBox};
            // The name above has already used the current number, and the new person isn't in the
            // list yet.
            people.nextPersonNumber = followingAutomaticPersonNumber(people.nextPersonNumber, people.persons);
            record.personID = person.id;
            // The embedding is read before the person is moved from on the next line. Both appends
            // go to the end, so row and list position stay equal.
            index.append(person.representativeEmbedding);
            people.persons.append(std::move(person));
            changed();
        } else {
            record.personID = people.persons[match].id;
            // The first person with that id takes the face: rows and people correspond one
            // to one, but a damaged file may hold an id twice.
            const auto first = std::find_if(people.persons.cbegin(), people.persons.cbegin() + match + 1,
                                            [&](const PersonRecord& p) { return p.id == record.personID; });
            // The search range includes the match itself, so something is found. If rows 2 and 5
            // share an id and 5 matches, row 2 takes the face.
            const int row = int(first - people.persons.cbegin());
            PersonRecord& person = people.persons[row];
            person.addEmbedding(face.embedding);
            // Must follow addEmbedding, so that the row gets the changed embedding and its norm.
            index.update(row, person.representativeEmbedding);
            changed();
        }
        // The face goes in after its person, so the hook doesn't see a new face whose person is
        // still absent.
        people.faces.append(std::move(record));
        changed();
    }
}

void FullLibraryScanViewModel::syncPeopleMatchIndex()
{
    if (!m_peopleMatchIndex)
        m_peopleMatchIndex = std::make_shared<PeopleMatchIndex>();
    else if (m_peopleMatchRevision == m_scanRevision)
        return;
    // Something other than the scan changed the people (a rename, merge or deletion on the
    // People screen meanwhile): start again from the stored list.
    m_peopleMatchIndex->clear();
    // Stored order makes each row number an index into persons, which is how the result of
    // bestMatch is used.
    for (const PersonRecord& person : std::as_const(m_scanData.persons))
        m_peopleMatchIndex->append(person.representativeEmbedding);
    m_peopleMatchRevision = m_scanRevision;
}

void FullLibraryScanViewModel::assignFaces(const QList<DetectedFace>& faces, const QString& photoIdentifier)
{
    if (faces.isEmpty())
        return;
    syncPeopleMatchIndex();
    // Each face is counted for its photo before the change hook reports it.
    qsizetype countedFaces = m_scanData.faces.size();
    const auto info = m_scanData.assetInfo.constFind(photoIdentifier);
    // A copy, so the hook keeps no iterator into assetInfo across its calls. hasFacts is separate
    // because an empty label is not the same as no facts.
    const QString label = info != m_scanData.assetInfo.cend() ? info->sourceLabel : QString();
    const bool hasFacts = info != m_scanData.assetInfo.cend();
    assignFacesToPeople({m_scanData.persons, m_scanData.faces, *m_peopleMatchIndex, m_nextPersonNumber}, faces,
                        photoIdentifier, [&] {
                            // The hook also runs when only a person changed; the sizes are then
                            // equal and nothing is tallied. A new person's face gives a difference
                            // of 0, then 1.
                            if (m_scanData.faces.size() != countedFaces) {
                                m_sourceTallies.facesChanged(photoIdentifier, hasFacts ? &label : nullptr,
                                                             int(m_scanData.faces.size() - countedFaces));
                                countedFaces = m_scanData.faces.size();
                            }
                            scanDataDidChange();
                            // Read after scanDataDidChange: a revision moved by that call and not
                            // recorded here would make the next photo rebuild the whole index.
                            m_peopleMatchRevision = m_scanRevision;
                        });
}
