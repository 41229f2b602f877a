#pragma once

#include "services/records/PersonRecord.h"

#include <QList>
#include <QString>
#include <QUuid>

// Who a person may be merged into, and which of them a search shows.
namespace MergeCandidates {

// Everyone but the source, in the engine's order.
QList<PersonRecord> of(const QList<PersonRecord>& people, const QUuid& sourceId);

// Positions of the candidates whose name contains the search text, ignoring case, in
// their order; all of them for an empty text. The text is not trimmed.
QList<qsizetype> matching(const QList<PersonRecord>& candidates, const QString& searchText);

} // namespace MergeCandidates
