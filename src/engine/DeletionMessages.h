#pragma once

#include "platform/desktop/DesktopIntegration.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the user reads when photos did not go to the Trash, or were gone before they could:
// plain words for each problem, never the system's error names. Every screen that deletes
// photos says why some were kept in these words.
namespace DeletionMessages {

// For one photo from a folder: "Couldn't move to Trash: " and what happened. `error` is the
// Trash's own line, used only for a problem no plainer words fit; `fileName` is the photo's
// file name, for the words that name it.
QString fileNotTrashed(TrashProblem problem, const QString& error, const QString& fileName);
// For one Photos Library item; `problem` is none when the user declined.
QString libraryItemNotDeleted(TrashProblem problem, const QString& fileName);
// One photo that was no longer there: it leaves Trelvane too.
QString alreadyGone();
// One photo out of reach because the source or drive `name` is not connected: it stays.
QString fileOnDriveNotConnected(const QString& name);

// Why photos of a batch stayed, one short phrase per kind of problem (none: the confirmation
// was declined).
QString batchReason(TrashProblem problem);
inline const QString notConnectedReason = QStringLiteral("their drive is not connected");
inline const QString corruptedIdentifierReason = QStringLiteral("an identifier looks corrupted");
// Why a duplicate removal kept a marked photo that it could have moved.
inline const QString noOtherCopyReason = QStringLiteral("removing them would leave no copy on disk");
inline const QString changedSinceScanReason =
    QStringLiteral("they or the copies that would stay changed since the last scan");

// Why the photos of a batch stayed: each reason once, in the order first met, with how many
// photos it kept.
struct KeptReason {
    QString reason;
    int photos = 0;
    friend bool operator==(const KeptReason&, const KeptReason&) = default;
};
using KeptReasons = QList<KeptReason>;
void addReason(KeptReasons& reasons, const QString& reason, int photos = 1);

// The batch's summary: how many of its photos stayed and why, how many were already gone.
// Empty when every photo went to the Trash.
QString batchSummary(int stayed, const KeptReasons& reasons, int alreadyGone);

} // namespace DeletionMessages
