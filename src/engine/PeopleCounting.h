#pragma once

#include "services/records/LibraryScanData.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

// The people the screens show and how many visible photos hold each one's faces, counted
// from the faces on visible photos (facts whose source label is enabled). Every function
// reads only its arguments, so a worker can count over copies of the data.
namespace PeopleCounting {

// How many of each person's photos are kept at hand, for previews that show a few.
inline constexpr int firstPhotoCount = 3;

struct Counts {
    QList<PersonRecord> people;     // the records of the people with a visible face, stored order
    QHash<QUuid, int> photoCounts;  // distinct visible photos per such person
    // The first of each such person's visible photos, in the order of their first faces.
    QHash<QUuid, QStringList> firstPhotos;
};

// Everyone, in one pass over the faces and one over the people.
Counts countAll(const LibraryScanData& data, const QSet<QString>& enabledLabels);

// Counts the given people again in `counts` (a person left without a visible face loses
// the entries), in one pass over the faces that looks at their faces only. The list of
// people is left as it is.
void recount(Counts& counts, const LibraryScanData& data, const QSet<QString>& enabledLabels,
             const QSet<QUuid>& personIds);

// The records of the people that have a count, in stored order.
QList<PersonRecord> shownPeople(const QList<PersonRecord>& persons, const QHash<QUuid, int>& photoCounts);

} // namespace PeopleCounting
