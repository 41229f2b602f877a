#pragma once

#include "engine/PeopleMatchIndex.h"
#include "services/records/LibraryScanData.h"

#include <QList>
#include <QSet>
#include <QString>

struct DetectedFace;

// A scan that analyses every photo again because the stored faces were made by another
// version of the face descriptors. The faces found meanwhile are assigned to people of
// their own, by the same rule as any scan, while the stored people stay as they were and
// are shown; finish() then puts the new people in their place in one step.
//
// An old person hands its name and id to the new person that took most of its faces (a
// face of a photo analysed again corresponds to the new face on that photo that overlaps
// it most). Where several old people hand over to one new person, a name the user gave
// wins over an automatic one, then the person with more faces there. Photos this scan did
// not analyse again (a source that is off or cannot be reached) keep their faces, which
// follow their old person; an old person left with only such faces stays, with no
// embedding, so faces of the new version are never matched against an old one.
class FaceReanalysis {
public:
    // The photos scanned before, and how many items this scan will apply.
    FaceReanalysis(QSet<QString> photosScannedBefore, int itemCount);

    // Whether the photo was in the scan data when this scan started.
    bool wasScannedBefore(const QString& identifier) const { return m_scannedBefore.contains(identifier); }
    // The faces of one photo analysed again, or of a new photo.
    void assign(const QList<DetectedFace>& faces, const QString& photoIdentifier);
    // One item applied, whether its faces were assigned or it was left as it was.
    void countApplied() { ++m_applied; }
    // Every item of the scan has been applied.
    bool isComplete() const { return m_applied >= m_itemCount; }

    // The stored data with the new people and faces in place of the old ones. The photos,
    // their facts and everything else come from `stored` as it is now, so changes made
    // during the scan (a rename, a merge, a removed photo) are kept.
    LibraryScanData finish(const LibraryScanData& stored) const;

private:
    // The old person's representative face, where it went with `person` (which took the
    // place of the new person `newPerson`), in the box it has now.
    void keepOldRepresentative(const PersonRecord& old, const QUuid& newPerson, const LibraryScanData& stored,
                               const QList<int>& corresponding, PersonRecord& person) const;

    QSet<QString> m_scannedBefore;
    int m_itemCount = 0;
    int m_applied = 0;
    QSet<QString> m_analysedAgain; // photos whose faces now come from m_persons and m_faces
    QList<PersonRecord> m_persons;
    QList<FaceRecord> m_faces;
    PeopleMatchIndex m_index;
    qint64 m_nextPersonNumber = 1;
};
