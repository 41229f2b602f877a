#pragma once

#include "engine/FullLibraryScanViewModel.h"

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
QString groupCountText(qsizetype photoCount);

QString removeButtonText(qsizetype markedCount, qint64 markedBytes);
QString confirmationTitle(qsizetype markedCount);
QString confirmationMessage();
QString progressText(int done, int total);
// The partial-failure report, or nothing when every photo went.
std::optional<QString> removalSummary(int removed, int total, int failed);

// The preview's reveal button, by the kind of photo.
QString revealTitle(const QString& identifier);

} // namespace DuplicateTexts
