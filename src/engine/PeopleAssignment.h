#pragma once

#include "services/records/FaceRecord.h"
#include "services/records/PersonRecord.h"

#include <QList>
#include <QString>

#include <functional>

class PeopleMatchIndex;
struct DetectedFace;

// A list of people that faces are assigned to, with its match index (one row per person,
// in list order) and the number of the next automatically named person.
struct PeopleUnderAssignment {
    QList<PersonRecord>& persons;
    QList<FaceRecord>& faces;
    PeopleMatchIndex& index;
    qint64& nextPersonNumber;
};

// Assigns each face of one photo, in order, to the person it matches or to a new person
// named "Person" and the next number, and appends its face record. `changed` runs after
// every change of the persons or of the faces.
void assignFacesToPeople(PeopleUnderAssignment people, const QList<DetectedFace>& faces,
                         const QString& photoIdentifier, const std::function<void()>& changed);
