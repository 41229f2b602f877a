#pragma once

#include "engine/FullLibraryScanViewModel.h"
#include "library/duplicates/DuplicateRemoval.h"

#include <QString>

#include <optional>

// The words of the Duplicates screen, as plain functions so they are checked without a window.
namespace DuplicateTexts {

using Criteria = FullLibraryScanViewModel::DuplicateMatchingCriteria;

// A stored criterion; text that names none of them reads as similar photos.
Criteria criteriaFromStored(const QString& storedRawValue);
QString criteriaTitle(Criteria criteria);
QString matchByLabel(Criteria criteria);

QString reconnectMessage(const QString& sourceName);
QString emptyListText(int visiblePhotoCount);
// Beside the spinner while the engine groups the photos.
QString groupingText();
QString groupCountText(qsizetype photoCount);

QString removeButtonText(qsizetype markedCount, qint64 markedBytes);
QString confirmationTitle(qsizetype markedCount);
QString confirmationMessage();
QString progressText(int done, int total);
// The report of a removal that left photos behind or found them gone: how many were removed,
// then in the words every deletion uses why the others were kept (the Trash's reasons, the
// last copy on disk, a change since the scan) and how many were already gone. Nothing when
// every marked photo went to the Trash.
std::optional<QString> removalSummary(const DuplicateRemoval::Outcome& outcome);

// The preview's reveal button, by the kind of photo.
QString revealTitle(const QString& identifier);

} // namespace DuplicateTexts
