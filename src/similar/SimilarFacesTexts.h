#pragma once

#include "similar/model/SimilarFacesViewModel.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The words and small decisions of the similar-face screen, as plain functions so they are
// tested without a window. Counts are plain decimal integers; "photo(s)" never changes.
namespace SimilarFacesTexts {

// "7 of 12 photo(s) shown"
QString matchSummaryCount(qsizetype shown, qsizetype all);
// "3 selected"
QString selectionCount(qsizetype selected);
// "Deselect All" when as many are ticked as shown, else "Select All".
QString selectToggleTitle(qsizetype selected, qsizetype shown);
// "Exporting 1 of 3..."
QString exportProgress(const SimilarFacesViewModel::ExportProgress& progress);
// Names the folder the export made, with the failures when there were any.
QString exportResult(const SimilarFacesViewModel::ExportOutcome& outcome);
// "Delete 3 photo(s)?"
QString deleteConfirmationTitle(qsizetype count);
QString deleteConfirmationMessage();
// Only when some photos were not deleted.
std::optional<QString> deleteResult(const SimilarFacesViewModel::DeleteCounts& counts);

// The file a drop hands over: the first URL alone counts, and only when it is a local file.
std::optional<QString> droppedLocalFile(const QList<QUrl>& urls);

} // namespace SimilarFacesTexts
