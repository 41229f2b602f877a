/*
 * Turns a refused save into a one-line status text and a longer alert. Both take their explanation
 * from the same helper, so the two wordings agree on the cause. Nothing is stored or shown here;
 * the caller passes in the refusal and presents the result.
 */
#include "engine/SaveRefusalNotice.h"

namespace {

QString whatHappened(PersistenceStore::SaveRefusal::Cause cause)
{
    switch (cause) {
    case PersistenceStore::SaveRefusal::Cause::unreadable:
        return QStringLiteral("the scan data file could not be read");
    case PersistenceStore::SaveRefusal::Cause::undecodableAndNotMovable:
        return QStringLiteral("the scan data file could not be decoded or moved aside");
    }
    return {};
}

} // namespace

QString SaveRefusalNotice::statusText(const PersistenceStore::SaveRefusal& refusal)
{
    return QStringLiteral("Scan data not saved: %1 (%2).").arg(whatHappened(refusal.cause), refusal.systemReason);
}

AlertRequest SaveRefusalNotice::alert(const PersistenceStore::SaveRefusal& refusal)
{
    AlertRequest request;
    request.title = QStringLiteral("Scan Data Not Saved");
    QString happened = whatHappened(refusal.cause);
    happened[0] = happened[0].toUpper();
    // All three values go in with one arg() call, so a "%2" or "%3" inside the path or the reason
    // stays as written.
    request.message = QStringLiteral("%1, so Trelvane leaves it as it is and saves nothing over it until it starts "
                                     "again. Scans still run, but nothing found or changed now is kept once "
                                     "Trelvane quits.\n\nFile: %2\nReason: %3")
                          .arg(happened, refusal.filePath, refusal.systemReason);
    request.buttons = {QStringLiteral("OK")};
    // Index 0 is OK, the only button.
    request.cancelButton = 0;
    return request;
}
