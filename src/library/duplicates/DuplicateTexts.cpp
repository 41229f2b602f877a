/*
 * Turns counts, criteria and outcomes into the strings of the Duplicates screen. The functions
 * keep no state and touch no widget; numbers and byte sizes go through the shared text helpers,
 * and the wording for photos left behind comes from DeletionMessages.
 */
#include "library/duplicates/DuplicateTexts.h"

#include "services/records/PhotoIdentifier.h"
#include "ui/kit/Texts.h"

namespace DuplicateTexts {

Criteria criteriaFromStored(const QString& storedRawValue)
{
    return FullLibraryScanViewModel::duplicateMatchingCriteria(storedRawValue).value_or(Criteria::similarPhotos);
}

QString criteriaTitle(Criteria criteria)
{
    switch (criteria) {
    case Criteria::similarPhotos:
        return QStringLiteral("Similar Photos");
    case Criteria::exactMatch:
        return QStringLiteral("Exact Match");
    case Criteria::fileName:
        return QStringLiteral("File Name");
    case Criteria::fileSize:
        return QStringLiteral("File Size");
    }
    // Reached only by a value outside the four enumerators. Without a default case, compilers can
    // warn when an enumerator is added and not named here.
    return {};
}

QString matchByLabel(Criteria criteria)
{
    return QStringLiteral("Match by: ") + criteriaTitle(criteria);
}

QString reconnectMessage(const QString& sourceName)
{
    return sourceName + QStringLiteral(" lost access — some photos won't load until it's reconnected.");
}

QString emptyListText(int visiblePhotoCount)
{
    // An empty list has two causes: with photos in view nothing matched, with none there was
    // nothing to compare.
    return visiblePhotoCount > 0 ? QStringLiteral("No duplicates found — your library looks clean.")
                                 : QStringLiteral("Run a scan from the Dashboard first.");
}

QString groupingText()
{
    return QStringLiteral("Looking for duplicates…");
}

QString groupCountText(qsizetype photoCount)
{
    return countText(photoCount) + QStringLiteral(" photos in this group");
}

QString removeButtonText(qsizetype markedCount, qint64 markedBytes)
{
    // Tests the count, not the bytes: marked photos of unknown size still get the Remove text.
    if (markedCount <= 0)
        return QStringLiteral("Select photos to remove");
    return QStringLiteral("Remove ") + countText(markedCount) + QStringLiteral(" Photo(s) — ")
        + byteCountText(markedBytes);
}

QString confirmationTitle(qsizetype markedCount)
{
    return QStringLiteral("Remove ") + countText(markedCount) + QStringLiteral(" photo(s)?");
}

QString confirmationMessage()
{
    return QStringLiteral("The marked photos move to the Trash. This can't be undone from within Trelvane.");
}

QString progressText(int done, int total)
{
    return QStringLiteral("Removing ") + countText(done) + QStringLiteral(" of ") + countText(total)
        + QStringLiteral("...");
}

std::optional<QString> removalSummary(const DuplicateRemoval::Outcome& outcome)
{
    // Photos already gone are not among those that stayed. With 10 marked, 6 removed, 1 failed, 2
    // kept and 1 gone, `stayed` is 3 and the text opens with "Removed 6 of 10 photo(s)."
    const int stayed = outcome.failed + outcome.kept + outcome.changed;
    if (stayed < 1 && outcome.gone < 1)
        return std::nullopt;
    // A copy, so that the guard's two counts join the deletion's own reasons without changing the
    // outcome.
    DeletionMessages::KeptReasons reasons = outcome.failedBecause;
    DeletionMessages::addReason(reasons, DeletionMessages::noOtherCopyReason, outcome.kept);
    DeletionMessages::addReason(reasons, DeletionMessages::changedSinceScanReason, outcome.changed);
    return QStringLiteral("Removed ") + countText(outcome.removed) + QStringLiteral(" of ") + countText(outcome.total)
        + QStringLiteral(" photo(s). ") + DeletionMessages::batchSummary(stayed, reasons, outcome.gone);
}

QString revealTitle(const QString& identifier)
{
    switch (PhotoIdentifier::kind(identifier)) {
    case PhotoIdentifier::Kind::Photos:
        return QStringLiteral("Open Library Folder");
    case PhotoIdentifier::Kind::File:
        return QStringLiteral("Show in File Manager");
    case PhotoIdentifier::Kind::None:
        // Leaves the switch for the neutral wording below, which names neither a library folder
        // nor a file manager.
        break;
    }
    return QStringLiteral("Show Location");
}

} // namespace DuplicateTexts
