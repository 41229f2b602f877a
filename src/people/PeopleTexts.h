#pragma once

#include <QString>

// Every text of the People screen and its sheets that is composed from values. Counts are
// plain decimal numbers and keep the wording given (" photos" also for one photo).
namespace PeopleTexts {

// Whole seconds as "HH:MM:SS"; hours are not capped. A duration that is not a positive,
// finite number shows as "00:00:00".
QString formatDuration(double seconds);

QString sortMenuLabel(const QString& sortTitle);      // "Sort by: Name"
QString statusPhotosText(qint64 count);               // "12 Photos"
QString statusFacesText(qint64 count);                // "15 Faces"
QString cardPhotosText(qint64 count);                 // "1 photos"
QString photoCountText(qint64 count);                 // "3 photo(s)"
QString stripRemainderText(qint64 remainder);         // "+2"
QString exportProgressText(int done, int total);      // "2/7"

// Every text below that holds a name shows it as shownPersonName() does.
QString groupDeleteTitle(const QString& name);
QString groupDeleteMessage(qint64 photoCount, qint64 sharedCount);
QString groupDeleteTrashButton(qint64 photoCount);
// After a group delete that kept photos: how many went to the Trash, then the deletion's own
// words for why the others were kept.
QString groupDeleteResult(qint64 deleted, const QString& whyKept);

QString exportChooserMessage(const QString& name);

QString mergePickerTitle(const QString& sourceName);
QString mergePickerSubtitle(const QString& sourceName);
QString mergeConfirmTitle(const QString& targetName);
QString mergeConfirmMessage(const QString& sourceName, qint64 sourcePhotoCount, const QString& targetName);

inline const QString emptyTitle = QStringLiteral("No people found yet.");
inline const QString emptyHint = QStringLiteral("Tap \"Start New Scan\" to get started.");
inline const QString emptyFilter = QStringLiteral("No people in this filter yet.");
inline const QString scanComplete = QStringLiteral("Scan Complete");
inline const QString exportChooserPrompt = QStringLiteral("Export Here");
inline const QString deletePhotoTitle = QStringLiteral("Delete this photo?");
inline const QString deletePhotoMessage = QStringLiteral(
    "This moves it to the Trash. "
    "This can't be undone from within Trelvane.");
inline const QString deletePhotoFailedTitle = QStringLiteral("Couldn't Delete Photo");
inline const QString photoAlreadyGoneTitle = QStringLiteral("Photo Already Gone");
inline const QString noPhotosLeft = QStringLiteral("No photos left for this person.");
inline const QString noMergeMatches = QStringLiteral("No matches.");
inline const QString noMergeCandidates = QStringLiteral("No other people to merge into yet.");

} // namespace PeopleTexts
