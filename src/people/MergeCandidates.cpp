/*
 * Lists the people one person can be merged into and narrows them by name, as positions that hold
 * while the given list stays unchanged.
 */
#include "people/MergeCandidates.h"

namespace MergeCandidates {

QList<PersonRecord> of(const QList<PersonRecord>& people, const QUuid& sourceId)
{
    QList<PersonRecord> candidates;
    for (const PersonRecord& person : people) {
        // Compared by id, so another person of the same name stays a candidate.
        if (person.id != sourceId)
            candidates.append(person);
    }
    return candidates;
}

QList<qsizetype> matching(const QList<PersonRecord>& candidates, const QString& searchText)
{
    QList<qsizetype> shown;
    // Composed and decomposed accents must find each other.
    const QString needle = searchText.normalized(QString::NormalizationForm_C);
    // With Ann, Bob and Joanna, "ann" gives 0 and 2.
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (needle.isEmpty()
            || candidates[i].name.normalized(QString::NormalizationForm_C).contains(needle, Qt::CaseInsensitive))
            shown.append(i);
    }
    return shown;
}

} // namespace MergeCandidates
