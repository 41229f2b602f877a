// The similar-face screen driven through the window: the drop goes through the window's own
// hit-testing, and the checks read what the panel and the tiles draw.
#include "e2e/QtPrinting.h"
#include "e2e/UserActions.h"
#include "e2e/WholeApplicationSteps.h"
#include "ui/ShownText.h"

#include "similar/HeaderActionButton.h"
#include "similar/SimilarDropZone.h"
#include "similar/SimilarFaceTile.h"
#include "similar/SimilarFacesTexts.h"
#include "similar/SimilarFacesView.h"
#include "similar/SimilarQueryPanel.h"
#include "similar/SimilarResultsArea.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TileGridView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

using namespace UserActions;

namespace {

// The query comes from the faces folder, while putinFile() builds its paths in the source folder
// that the matches are expected from.
QString queryPhoto(const WholeApplicationFixture& f)
{
    return WholeApplicationFixture::labelledPath(f.facesFolder() + "/Vladimir_Putin", "Vladimir_Putin", 4);
}

QString putinFile(const WholeApplicationFixture& f, int number)
{
    return WholeApplicationFixture::labelledPath(f.sourceFolder, "Vladimir_Putin", number);
}

// Looks the name up through photo 1, so that photo must still be in the saved scan data. Without
// an entry the result is an empty string.
QString putinName(const WholeApplicationFixture& f)
{
    return f.readScanData().nameOfPersonWith.value(putinFile(f, 1));
}

// Reads the summary from the drawn labels. "3 of 5 photo(s) shown" gives shown 3 and all 5. If
// either label is hidden the summary stays at its defaults, and if the count does not fit the
// pattern only the name is filled in.
MatchSummary shownSummary(SimilarFacesView* view)
{
    MatchSummary summary;
    QLabel* name = view->queryPanel()->personNameLabel();
    QLabel* count = view->queryPanel()->matchCountLabel();
    if (!name->isVisible() || !count->isVisible())
        return summary;
    summary.name = shownText(*name);
    // Static, so the pattern is built once and not on each call.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+) of (\\d+) photo\\(s\\) shown$"));
    const QRegularExpressionMatch match = pattern.match(shownText(*count));
    if (match.hasMatch()) {
        summary.shown = match.captured(1).toInt();
        summary.all = match.captured(2).toInt();
    }
    return summary;
}

// The tile showing the match `identifier`, scrolled into view; null when no tile shows it.
SimilarFaceTile* matchTile(SimilarResultsArea* results, const QString& identifier)
{
    TileGridView* grid = results->grid();
    // A grid without sections counts as empty, which keeps the index below valid.
    const int count = grid->sections().isEmpty() ? 0 : grid->sections()[0].count;
    for (int item = 0; item < count; ++item) {
        // The grid may have no cell for an item out of view, so each item is scrolled to before
        // its tile is asked for.
        grid->scrollToItem({0, item});
        SimilarFaceTile* tile = nullptr;
        // The tile is fetched anew on each poll, because it may appear only some time after the
        // scrolling. Running out of time ends the whole search with null.
        if (!waitUntil("the match's tile", [&] { return (tile = qobject_cast<SimilarFaceTile*>(grid->cellFor({0, item}))) && tile->isVisible(); },
                             uiLimitMilliseconds))
            return nullptr;
        if (tile->identifier() == identifier)
            return tile;
    }
    return nullptr;
}

// The files of the matches the grid shows, best first, each tile scrolled into view.
QStringList shownMatches(const WholeApplicationFixture& f, SimilarResultsArea* results)
{
    QStringList shown;
    TileGridView* grid = results->grid();
    // A hidden grid means that no matches are on screen, which is an empty list and not a failure.
    if (!grid->isVisible())
        return shown;
    const int count = grid->sections().isEmpty() ? 0 : grid->sections()[0].count;
    for (int item = 0; item < count; ++item) {
        grid->scrollToItem({0, item});
        SimilarFaceTile* tile = nullptr;
        if (!waitUntil("the match's tile", [&] { return (tile = qobject_cast<SimilarFaceTile*>(grid->cellFor({0, item}))) && tile->isVisible(); },
                             uiLimitMilliseconds)) {
            // Unlike matchTile(), a missing tile is recorded as a failure and skipped, so the list
            // still holds the remaining matches. This counts even when the call is one poll of a
            // longer wait.
            ADD_FAILURE() << "no tile for match " << item;
            continue;
        }
        // Identifiers are turned back into paths, so callers can compare them with files on disk.
        shown << f.pathOf(tile->identifier());
    }
    return shown;
}

// Drops the query photo on the drop zone and waits for the search to end.
void dropQueryPhoto(WholeApplicationFixture& f, SimilarFacesView* view)
{
    ASSERT_TRUE(view->showsDropZone());
    ASSERT_TRUE(dropFile(view->dropZone(), queryPhoto(f))) << "the window hands the drop to the drop zone";
    SimilarResultsArea* results = view->resultsArea();
    // A search ends in a visible grid or in a message that nothing was found. Accepting both
    // avoids sitting out the limit on an empty result, but it leaves the caller to check that
    // there are matches.
    ASSERT_TRUE(waitUntil("the similar-face search to end", [&] { return results->grid()->isVisible() || results->messageText().startsWith("No photos"); },
                                WholeApplicationFixture::scanLimitMilliseconds))
        << results->messageText().toStdString();
}

// The click toggles the box, and the last argument is the state expected afterwards. Asking for
// true on a tile that is already ticked would untick it and then run into the limit.
void tick(SimilarResultsArea* results, const QString& identifier, bool ticked)
{
    SimilarFaceTile* tile = matchTile(results, identifier);
    ASSERT_NE(tile, nullptr) << identifier.toStdString();
    ASSERT_TRUE(click(tile->checkBox()));
    ASSERT_TRUE(waitUntil("the tile's tick to change", [&] {
        // Looked up again on each poll, since the tile clicked before need not be the one that
        // shows this match now.
        SimilarFaceTile* now = matchTile(results, identifier);
        return now && now->isTicked() == ticked;
    }, uiLimitMilliseconds)) << identifier.toStdString();
}

} // namespace

void searchSimilarFaces(WholeApplicationFixture& f, MatchSummary& after)
{
    auto* view = f.open<SimilarFacesView>(AppTab::similarFaces);
    ASSERT_NE(view, nullptr);
    // A fatal failure inside a helper leaves only that helper; this wrapper stops the step as
    // well.
    ASSERT_NO_FATAL_FAILURE(dropQueryPhoto(f, view));
    SimilarResultsArea* results = view->resultsArea();

    // The matches hold that person's scanned photos and nobody else's.
    const QStringList shownList = shownMatches(f, results);
    // Compared as a set, because the order of the matches depends on their scores.
    const QSet<QString> shown(shownList.begin(), shownList.end());
    // The resized copy shows the same person, so it belongs to the matches along with the numbered
    // photos.
    QSet<QString> putin{f.resizedCopy};
    for (int n = 1; n <= WholeApplicationFixture::photosPerPerson; ++n)
        putin.insert(putinFile(f, n));
    EXPECT_EQ(shown, putin);
    // Uses the length of the list and not of the set, because the set would hide a photo shown
    // twice.
    EXPECT_EQ(results->countBadgeText(), QString::number(shownList.size()));

    // The panel names the matched person and counts what the grid shows out of all matches.
    const QString name = putinName(f);
    const MatchSummary first = shownSummary(view);
    EXPECT_EQ(first.name, name);
    EXPECT_EQ(first.shown, shownList.size());
    // The total also covers matches that the grid does not show, so it may be larger but never
    // smaller.
    EXPECT_GE(first.all, first.shown);

    // Two ticked and exported into a folder chosen in the folder chooser.
    const QString kept = "file:" + putinFile(f, 2);
    // A file's identifier is its path behind the prefix "file:".
    const QString doomed = "file:" + putinFile(f, 3);
    ASSERT_NO_FATAL_FAILURE(tick(results, kept, true));
    ASSERT_NO_FATAL_FAILURE(tick(results, doomed, true));
    EXPECT_EQ(results->selectionText(), SimilarFacesTexts::selectionCount(2));
    const QString exports = QDir::homePath() + "/Similar Exports";
    ASSERT_TRUE(QDir().mkpath(exports));
    ASSERT_TRUE(click(view->exportButton()));
    ASSERT_TRUE(chooseFolder(exports));
    const QString exportMessage = answerAlert("Export", "OK");
    // The export creates a folder of its own inside the chosen one. Its name begins with the
    // person's name, and the rest is left open here, so the name is read from disk and used in the
    // checks that follow.
    const QStringList made = QDir(exports).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1) << made.join(" | ").toStdString();
    EXPECT_TRUE(made[0].startsWith(name + " - ")) << made[0].toStdString();
    EXPECT_EQ(exportMessage, QStringLiteral("Exported 2 photo(s) to \"%1\".").arg(made[0]));
    const QString folder = exports + "/" + made[0];
    // Sorted by name, so the comparison does not depend on the order in which the files were
    // copied.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"Vladimir_Putin_0002.jpg", "Vladimir_Putin_0003.jpg"}));
    for (const QString& identifier : {kept, doomed}) {
        const QString path = f.pathOf(identifier);
        QFile original(path);
        QFile copy(folder + "/" + QFileInfo(path).fileName());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        EXPECT_TRUE(original.readAll() == copy.readAll()) << path.toStdString() << " is copied as it is";
    }

    // One unticked again, the other deleted: it goes to the Trash and leaves the matches.
    ASSERT_NO_FATAL_FAILURE(tick(results, kept, false));
    EXPECT_EQ(results->selectionText(), SimilarFacesTexts::selectionCount(1));
    ASSERT_TRUE(click(view->deleteButton()));
    // A null string is taken to mean that the expected alert was not answered.
    ASSERT_FALSE(answerAlert(SimilarFacesTexts::deleteConfirmationTitle(1), "Move to Trash").isNull());
    // Each poll walks the whole grid again, because the matches may be laid out anew after the
    // deletion.
    ASSERT_TRUE(waitUntil("the deleted photo to leave the matches", [&] { return !shownMatches(f, results).contains(f.pathOf(doomed)); }, uiLimitMilliseconds))
        << "the deleted photo is still shown";
    EXPECT_FALSE(QFile::exists(f.pathOf(doomed)));
    EXPECT_TRUE(QFile::exists(WholeApplicationFixture::trashFolder() + "Vladimir_Putin_0003.jpg"));
    // The photo was ticked for the export and unticked since, so the deletion must have left it
    // alone.
    EXPECT_TRUE(QFile::exists(f.pathOf(kept)));
    // Both numbers drop by one: 5 of 7 would become 4 of 6.
    EXPECT_EQ(shownText(*view->queryPanel()->matchCountLabel()),
              SimilarFacesTexts::matchSummaryCount(first.shown - 1, first.all - 1));
    EXPECT_FALSE(f.readScanData().data.assetInfo.contains(doomed));
    // Read last, so it already reflects the deletion and can serve as the starting point for
    // similarResultsFollow().
    after = shownSummary(view);
}

void similarResultsFollow(WholeApplicationFixture& f, const MatchSummary& before)
{
    auto* view = f.open<SimilarFacesView>(AppTab::similarFaces);
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->showsDropZone()) << "the search is kept while other screens are shown";
    SimilarResultsArea* results = view->resultsArea();
    // Two photos are expected to be left: photo 1 under its old path and the renamed one under its
    // new path.
    const QSet<QString> expected{putinFile(f, 1), f.renamedFile};
    QStringList shown;
    EXPECT_TRUE(waitUntil("the matches to follow the deletion and the rename", [&] {
        // Kept outside the lambda so that the failure message can list what the last poll saw.
        shown = shownMatches(f, results);
        return QSet<QString>(shown.begin(), shown.end()) == expected;
    }, uiLimitMilliseconds)) << shown.join(" | ").toStdString();
    EXPECT_FALSE(shown.contains(f.resizedCopy)) << "the photo deleted from the person sheet is gone";

    // The renamed photo's caption: its new name, elided to fit, and whole in its tooltip.
    SimilarFaceTile* renamed = matchTile(results, "file:" + f.renamedFile);
    ASSERT_NE(renamed, nullptr);
    QLabel* caption = renamed->fileNameLabel();
    const QString newName = QFileInfo(f.renamedFile).fileName();
    EXPECT_EQ(shownToolTip(renamed->captionRow()->toolTip()), newName);
    // The expected text is elided with the label's own font and width, so the check holds whatever
    // font the machine uses.
    EXPECT_EQ(caption->text(), caption->fontMetrics().elidedText(newName, Qt::ElideMiddle, caption->width()));
    // A rename changes no count, so compared with the summary passed in only one photo is missing:
    // 4 of 6 becomes 3 of 5.
    EXPECT_EQ(shownText(*view->queryPanel()->matchCountLabel()),
              SimilarFacesTexts::matchSummaryCount(before.shown - 1, before.all - 1));
}

void searchAgain(WholeApplicationFixture& f, QString& matchedName)
{
    auto* view = f.open<SimilarFacesView>(AppTab::similarFaces);
    ASSERT_NE(view, nullptr);
    // The drop needs the drop zone, which stays hidden as long as the earlier search is kept.
    ASSERT_TRUE(click(view->queryPanel()->startOver()));
    ASSERT_TRUE(waitUntil("the drop zone after Start Over", [&] { return view->showsDropZone(); }, uiLimitMilliseconds));
    ASSERT_NO_FATAL_FAILURE(dropQueryPhoto(f, view));
    const MatchSummary summary = shownSummary(view);
    EXPECT_EQ(summary.shown, shownMatches(f, view->resultsArea()).size());
    // Handed to the caller unchecked; it is empty if the panel does not show its labels.
    matchedName = summary.name;
}
