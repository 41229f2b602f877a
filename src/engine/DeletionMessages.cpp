/*
 * Builds the sentences about photos that stayed or were already gone, on two paths. For one photo,
 * a shared switch picks the explanation and each caller adds its own opening and fallback. For a
 * batch, the caller turns problems into short phrases, tallies them with addReason and passes the
 * tally to batchSummary, which joins everything into one text.
 */
#include "engine/DeletionMessages.h"

#include "engine/QuotedName.h"
#include "engine/SourceConnection.h"

namespace DeletionMessages {

namespace {

// The same ending for every photo that stays.
QString kept(const QString& what)
{
    return what + QStringLiteral(", so the photo was kept where it is.");
}

// Returns an empty string for none, gone and failed, which have no explanation here; both callers
// test for that and use their own fallback. The text continues a sentence after a colon.
QString whyOnePhotoStayed(TrashProblem problem, const QString& fileName)
{
    switch (problem) {
    case TrashProblem::tooManyNames:
        return kept(QStringLiteral("the Trash already holds too many files named ") + quotedName(fileName));
    case TrashProblem::noTrash:
        return kept(QStringLiteral("the drive that holds this photo has no Trash that can be used"));
    case TrashProblem::trashReadOnly:
        return kept(QStringLiteral("the Trash can't be written to"));
    case TrashProblem::diskFull:
        return kept(QStringLiteral("the disk is full: there was no room to record where the photo came from"));
    case TrashProblem::notPermitted:
        return kept(QStringLiteral("the system didn't allow the photo to be moved (its folder or the Trash is read-only)"));
    // This case and the next carry their whole ending themselves, so a change to kept() doesn't
    // reach them.
    case TrashProblem::unreachable:
        return QStringLiteral("the folder that holds this photo can't be reached (is its drive connected?), so "
                              "nothing was deleted.");
    case TrashProblem::notAFile:
        return QStringLiteral("Not a file: only files can be moved to the Trash.");
    // Listed by name with no default, so a compiler that warns about unhandled enum values can
    // point out a new problem here.
    case TrashProblem::none:
    case TrashProblem::gone:
    case TrashProblem::failed:
        break;
    }
    return {};
}

} // namespace

QString fileNotTrashed(TrashProblem problem, const QString& error, const QString& fileName)
{
    const QString why = whyOnePhotoStayed(problem, fileName);
    return QStringLiteral("Couldn't move to Trash: ") + (why.isEmpty() ? error : why);
}

QString libraryItemNotDeleted(TrashProblem problem, const QString& fileName)
{
    const QString why = whyOnePhotoStayed(problem, fileName);
    // Covers a declined confirmation as well as gone and failed, so the text names both possible
    // causes.
    if (why.isEmpty())
        return QStringLiteral("Delete didn't complete for this photo (the confirmation was cancelled, or the file "
                              "couldn't be moved to the Trash).");
    return QStringLiteral("Delete didn't complete for this photo: ") + why;
}

QString alreadyGone()
{
    return QStringLiteral("This photo was already gone (deleted or moved outside Trelvane), so it was removed from "
                          "Trelvane too.");
}

QString fileOnDriveNotConnected(const QString& name)
{
    return QStringLiteral("Couldn't move to Trash: %1, so nothing was deleted; the photo is kept.")
        .arg(SourceConnection::notConnected(name));
}

QString batchReason(TrashProblem problem)
{
    switch (problem) {
    // Unlike the single-photo switch, none has a phrase of its own here; only gone and failed
    // reach the general one at the end.
    case TrashProblem::none:
        return QStringLiteral("the confirmation was cancelled");
    case TrashProblem::noTrash:
        return QStringLiteral("their drive has no Trash that can be used");
    case TrashProblem::trashReadOnly:
        return QStringLiteral("the Trash can't be written to");
    case TrashProblem::diskFull:
        return QStringLiteral("the disk is full, with no room to record where they came from");
    case TrashProblem::notPermitted:
        return QStringLiteral("the system didn't allow them to be moved (a read-only folder)");
    case TrashProblem::unreachable:
        return QStringLiteral("their folder can't be reached (is the drive connected?)");
    case TrashProblem::notAFile:
        return QStringLiteral("only files can be moved to the Trash");
    case TrashProblem::tooManyNames:
        return QStringLiteral("the Trash already holds too many files of their names");
    case TrashProblem::gone:
    case TrashProblem::failed:
        break;
    }
    return QStringLiteral("the system reported an error");
}

void addReason(KeptReasons& reasons, const QString& reason, int photos)
{
    // A count of zero or less adds nothing, so no entry ever starts out with an empty tally.
    if (photos < 1)
        return;
    // Entries merge by exact text: adding "the disk is full" for 1 photo and again for 2 leaves
    // one entry of 3, in its first position. Two wordings of the same cause would stay apart.
    for (KeptReason& each : reasons) {
        if (each.reason == reason) {
            each.photos += photos;
            return;
        }
    }
    reasons.append({reason, photos});
}

QString batchSummary(int stayed, const KeptReasons& reasons, int alreadyGone)
{
    QStringList sentences;
    if (stayed > 0) {
        // Each reason says how many it kept when there are several and they account for
        // every photo that stayed.
        int accounted = 0;
        for (const KeptReason& each : reasons)
            accounted += each.photos;
        // With 5 stayed and reasons of 3 and 2, the text reads "3 because …; 2 because …". With 3
        // and 1 the sum is 4, so the counts are left out and only the reasons are listed, as
        // numbers that don't add up would confuse. A single reason needs no count, the sentence
        // already opens with the total.
        const bool counted = reasons.size() > 1 && accounted == stayed;
        QStringList why;
        for (const KeptReason& each : reasons)
            why << (counted ? QString::number(each.photos) + QStringLiteral(" because ") + each.reason : each.reason);
        QString sentence = QString::number(stayed) + QStringLiteral(" photo(s) couldn't be removed and were kept");
        if (!why.isEmpty())
            sentence += QStringLiteral(": ") + why.join(QStringLiteral("; "));
        sentences << sentence + u'.';
    }
    if (alreadyGone > 0)
        sentences << QString::number(alreadyGone)
                + QStringLiteral(" photo(s) were already gone (deleted or moved outside Trelvane) and were removed "
                                 "from Trelvane too.");
    // With both counts at zero the list is empty and so is the result.
    return sentences.join(u' ');
}

} // namespace DeletionMessages
