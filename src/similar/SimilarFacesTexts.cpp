/*
 * Turns counts and outcomes from the model into the sentences the screen shows, and picks the
 * usable path out of a drop, keeping no state.
 */
#include "similar/SimilarFacesTexts.h"

namespace SimilarFacesTexts {

QString matchSummaryCount(qsizetype shown, qsizetype all)
{
    return QStringLiteral("%1 of %2 photo(s) shown").arg(shown).arg(all);
}

QString selectionCount(qsizetype selected)
{
    return QStringLiteral("%1 selected").arg(selected);
}

// Compares counts alone, not which photos are ticked; 0 of 0 also gives "Deselect All".
QString selectToggleTitle(qsizetype selected, qsizetype shown)
{
    return selected == shown ? QStringLiteral("Deselect All") : QStringLiteral("Select All");
}

QString exportProgress(const SimilarFacesViewModel::ExportProgress& progress)
{
    return QStringLiteral("Exporting %1 of %2...").arg(progress.done).arg(progress.total);
}

QString exportResult(const SimilarFacesViewModel::ExportOutcome& outcome)
{
    // The cases go from worst to best: a folder problem outranks everything else, then a removed
    // folder, then a full or partial export.
    if (!outcome.folderProblem.isEmpty())
        return QStringLiteral("Nothing was exported. ") + outcome.folderProblem;
    // Empty without reasons, so that the sentence closes straight after "copied"; otherwise it
    // starts with the colon.
    const QString why = outcome.failureReasons.isEmpty() ? QString() : QStringLiteral(": ") + outcome.failureReasons;
    if (outcome.folderRemoved)
        return QStringLiteral("Nothing was exported. %1 photo(s) couldn't be copied%2.").arg(outcome.failed).arg(why);
    // The part after the last slash: "/a/b/Trip" gives "Trip". A path ending in a slash would give
    // an empty name.
    const QString folderName = outcome.folder.section(QLatin1Char('/'), -1);
    const QString exported = QStringLiteral("Exported %1 photo(s) to \"%2\"").arg(outcome.exported).arg(folderName);
    if (outcome.failed == 0)
        return exported + QLatin1Char('.');
    return exported + QStringLiteral(" — %1 couldn't be copied%2.").arg(outcome.failed).arg(why);
}

QString deleteConfirmationTitle(qsizetype count)
{
    return QStringLiteral("Delete %1 photo(s)?").arg(count);
}

QString deleteConfirmationMessage()
{
    return QStringLiteral("This moves them to the Trash. "
                          "Any other people in these photos lose them too.");
}

// The removed count includes photos that were already gone, so these are subtracted. With 5
// removed, 1 already gone, 2 failed and no summary: "Deleted 4 photo(s). 2 couldn't be deleted."
std::optional<QString> deleteResult(const SimilarFacesViewModel::DeleteCounts& counts)
{
    if (counts.failed <= 0 && counts.alreadyGone <= 0)
        return std::nullopt;
    const QString deleted = QStringLiteral("Deleted %1 photo(s).").arg(counts.removed - counts.alreadyGone);
    if (!counts.summary.isEmpty())
        return deleted + u' ' + counts.summary;
    return deleted + QStringLiteral(" %1 couldn't be deleted.").arg(counts.failed);
}

std::optional<QString> droppedLocalFile(const QList<QUrl>& urls)
{
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return std::nullopt;
    const QString path = urls.first().toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace SimilarFacesTexts
