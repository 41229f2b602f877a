#pragma once

#include "platform/desktop/DesktopIntegration.h"

#include <QString>
#include <QStringList>

// What the user reads when photos did not go to the Trash, or were gone before they could:
// plain words for each problem, never the system's error names.
namespace DeletionMessages {

// For one photo from a folder: "Couldn't move to Trash: " and what happened. `error` is the
// Trash's own line, used only for a problem no plainer words fit.
QString fileNotTrashed(TrashProblem problem, const QString& error);
// For one Photos Library item; `problem` is none when the user declined.
QString libraryItemNotDeleted(TrashProblem problem);
// One photo that was no longer there: it leaves Trelvane too.
QString alreadyGone();

// Why photos of a batch stayed, one short phrase per kind of problem (none: the confirmation
// was declined).
QString batchReason(TrashProblem problem);
inline const QString corruptedIdentifierReason = QStringLiteral("an identifier looks corrupted");
// The batch's summary: how many stayed and why, how many were already gone. Empty when every
// photo went to the Trash.
QString batchSummary(int failed, const QStringList& reasons, int alreadyGone);

} // namespace DeletionMessages
