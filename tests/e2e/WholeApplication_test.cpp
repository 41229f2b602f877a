// The whole application on real photos, driven through its window as a user would: the
// real engine, the real face networks, a private X server and a throw-away home.
#include "e2e/QtPrinting.h"
#include "e2e/UserActions.h"
#include "e2e/WholeApplicationFixture.h"
#include "e2e/WholeApplicationSteps.h"

#include "dashboard/DashboardView.h"
#include "dashboard/DashboardHeader.h"
#include "dashboard/StartScanControl.h"
#include "dashboard/StatisticsCard.h"
#include "people/PeopleGridView.h"
#include "people/PeopleStatusSummary.h"
#include "people/PeopleTexts.h"
#include "people/PersonCard.h"
#include "people/PersonDetailView.h"
#include "people/PersonMenuOrProgress.h"
#include "people/PersonMergePickerView.h"
#include "people/RenamePersonSheet.h"
#include "library/duplicates/DuplicateGroupRow.h"
#include "library/duplicates/DuplicateTile.h"
#include "library/duplicates/DuplicatesView.h"
#include "library/duplicates/FilledActionButton.h"
#include "library/LibraryHeaders.h"
#include "library/LibraryThumbnail.h"
#include "library/LibraryView.h"
#include "ui/kit/SwitchToggle.h"
#include "viewer/PhotoDetailSheet.h"
#include "viewer/PanelActionButton.h"
#include "viewer/PhotoInfoPanel.h"
#include "viewer/PhotoViewerView.h"
#include "viewer/RenameEditor.h"
#include "viewer/SymbolButton.h"
#include "ui/scan/AddFolderButton.h"
#include "ui/widgets/RowListView.h"
#include "ui/scan/ScanPageHost.h"
#include "ui/scan/ScanSourceSelectionView.h"
#include "ui/scan/ScanningOverlay.h"
#include "ui/scan/SelectableSourceRow.h"
#include "ui/scan/StartScanButton.h"
#include "ui/kit/GradientPill.h"
#include "ui/widgets/TileGridView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace UserActions;

namespace {

// The scan as the user starts it on the dashboard: the start control, the source sheet (the
// folder source added there through the folder chooser), "Start Scan", the overlay over
// People until the scan ends.
void scanFromDashboard(WholeApplicationFixture& f)
{
    // The screen lookup gives null while another screen is shown, which the wait for People
    // further down relies on. Here it also requires that the dashboard is what the launch leaves
    // on show.
    auto* dashboard = f.screen<DashboardView>();
    ASSERT_NE(dashboard, nullptr);
    // A failed ASSERT returns from this helper alone, not from the test, so the caller has to look
    // for a fatal failure itself before it goes on.
    ASSERT_TRUE(click(dashboard->header()->startControl()));
    ScanSourceSelectionView* sheet = waitForWidget<ScanSourceSelectionView>();
    ASSERT_NE(sheet, nullptr) << "the start control opens the source sheet";
    ASSERT_EQ(sheet->rows().size(), 1) << "only the photo library before a folder is added";
    EXPECT_TRUE(sheet->rows()[0]->isChecked());

    ASSERT_TRUE(click(sheet->addFolderButton()));
    ASSERT_TRUE(chooseFolder(f.sourceFolder));
    // The condition asks the sheet for its rows on each poll, because the list grows after the
    // folder chooser has closed. The added folder is expected at index 1, behind the photo library
    // at index 0.
    ASSERT_TRUE(waitUntil("the folder to join the source sheet", [&] { return sheet->rows().size() == 2; }, uiLimitMilliseconds));
    EXPECT_EQ(sheet->rows()[1]->name(), QStringLiteral("Family Trips"));
    EXPECT_TRUE(sheet->rows()[1]->isChecked());

    ASSERT_TRUE(click(sheet->startButton()));
    ASSERT_TRUE(waitUntil("People to show once the scan starts", [&] { return f.screen<PeopleGridView>() != nullptr; }, uiLimitMilliseconds))
        << "starting from the dashboard shows People";
    ScanningOverlay* overlay = f.screen<PeopleGridView>()->pageHost()->overlay();
    // Waiting for the overlay to appear has to come before waiting for it to go. Without this step
    // the next wait could be met at once, before the scan had put the overlay up, and the test
    // would read unfinished scan data.
    ASSERT_TRUE(waitUntil("the scanning overlay to show", [&] { return overlay->isVisible(); }, uiLimitMilliseconds)) << "the overlay shows";
    ASSERT_TRUE(waitUntil("the first scan to end", [&] { return !f.screen<PeopleGridView>()->pageHost()->overlay()->isVisible(); },
                                WholeApplicationFixture::scanLimitMilliseconds))
        << "the scan did not end";
}

// Rename, merge, export and delete a group, each through the card's menu and the sheets
// and alerts it opens; each checked on the cards and in the scan data on disk.
void managePeople(WholeApplicationFixture& f)
{
    // The names the scan gives to people are not known beforehand, so each person is found through
    // one labelled photo. The lookups use this first snapshot because the rename, merge and
    // deletion below take these names out of the scan data.
    ScanFacts facts = f.readScanData();
    const QString colin = facts.nameOfPersonWith.value(
        WholeApplicationFixture::labelledPath(f.libraryFolder + "/2024", "Colin_Powell", 1));
    const QString ariel = facts.nameOfPersonWith.value(
        WholeApplicationFixture::labelledPath(f.libraryFolder + "/2024", "Ariel_Sharon", 1));
    const QString chirac = facts.nameOfPersonWith.value(
        WholeApplicationFixture::labelledPath(f.sourceFolder, "Jacques_Chirac", 1));
    // A photo that belongs to no person gives an empty name from the hash. Stopping here keeps the
    // steps below from looking for a card with an empty name.
    ASSERT_FALSE(colin.isEmpty() || ariel.isEmpty() || chirac.isEmpty());

    // Rename.
    ASSERT_NO_FATAL_FAILURE(choosePersonAction(f, colin, "Rename..."));
    RenamePersonSheet* rename = waitForWidget<RenamePersonSheet>();
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->nameField()->text(), colin);
    typeInto(rename->nameField(), "Colin Powell");
    QTest::keyClick(rename->nameField(), Qt::Key_Return);
    // The last argument is false wherever a missing card is an acceptable answer for the moment,
    // as here until the rename is drawn. The calls that leave it out are those where the card has
    // to be there.
    ASSERT_TRUE(waitUntil("a card named Colin Powell", [&] { return f.cardNamed(f.screen<PeopleGridView>(), "Colin Powell", false); }, uiLimitMilliseconds));
    // ScanFacts is a snapshot of the data on disk, so it is read again after each change that is
    // to be checked. The window showing the new name says nothing yet about what was saved.
    facts = f.readScanData();
    EXPECT_TRUE(facts.photoCountByName.contains("Colin Powell"));
    EXPECT_FALSE(facts.photoCountByName.contains(colin));

    // Merge Ariel's person into Colin Powell.
    const int merged = f.photosOfPeople(facts, {"Colin Powell", ariel});
    ASSERT_NO_FATAL_FAILURE(choosePersonAction(f, ariel, "Merge into..."));
    PersonMergePickerView* picker = waitForWidget<PersonMergePickerView>();
    ASSERT_NE(picker, nullptr);
    QTest::keyClicks(picker->searchField(), "Colin");
    // The search has to be down to one candidate before the click: the cell at section 0, item 0
    // is then sure to be the one found for "Colin". Clicking sooner could merge into whoever is
    // listed first.
    ASSERT_TRUE(waitUntil("one merge candidate for \"Colin\"", [&] { return picker->visibleCandidates().size() == 1; }, uiLimitMilliseconds));
    ASSERT_TRUE(click(picker->list()->cellFor({0, 0})));
    const QString mergeMessage = answerAlert("Merge into Colin Powell?", "Merge");
    // A null string means that no such alert was answered. The test is isNull rather than isEmpty,
    // so an alert whose message is empty but not null would still count as having asked.
    ASSERT_FALSE(mergeMessage.isNull()) << "the merge asks first";
    ASSERT_TRUE(waitUntil("Ariel's card to go after the merge", [&] { return !f.cardNamed(f.screen<PeopleGridView>(), ariel, false); }, uiLimitMilliseconds));
    facts = f.readScanData();
    EXPECT_FALSE(facts.photoCountByName.contains(ariel));
    EXPECT_EQ(facts.photoCountByName.value("Colin Powell"), merged);
    EXPECT_EQ(f.cardNamed(f.screen<PeopleGridView>(), "Colin Powell")->countLabel()->text(),
              PeopleTexts::cardPhotosText(merged));

    // Export into a folder that already holds this export's folder name: nothing there is
    // replaced, the photos go into a new folder beside it.
    const QString exports = QDir::homePath() + "/Exports";
    const QString today = QLocale().toString(QDate::currentDate(), "MMM d, yyyy");
    const QString taken = exports + "/Colin Powell - " + today;
    ASSERT_TRUE(QDir().mkpath(taken));
    {
        // The inner block ends the life of the QFile, which closes it and flushes its text. The
        // export therefore meets a finished file, and the later comparison reads the whole of
        // "already here".
        QFile clash(taken + "/Colin_Powell_0001.jpg");
        ASSERT_TRUE(clash.open(QIODevice::WriteOnly));
        clash.write("already here");
    }
    ASSERT_NO_FATAL_FAILURE(choosePersonAction(f, "Colin Powell", "Export Photos..."));
    ASSERT_TRUE(chooseFolder(exports));
    const QString exportMessage = answerAlert("Export", "OK");
    // The wanted folder name is taken, so the export is expected under the same name with " (2)"
    // added. The message has to name that folder too, not the one first asked for.
    const QString created = taken + " (2)";
    EXPECT_EQ(exportMessage, QStringLiteral("Exported %1 photo(s) of Colin Powell to \"%2\".")
                                 .arg(merged).arg(QFileInfo(created).fileName()));
    QStringList exportedNames;
    for (const QString& path : f.photosOf(facts, "Colin Powell"))
        exportedNames << QFileInfo(path).fileName();
    // Sorted to match the name order asked of the folder listing. Comparing whole lists makes a
    // missing, additional or renamed file fail, which comparing the counts alone would not.
    exportedNames.sort();
    EXPECT_EQ(QDir(created).entryList(QDir::Files, QDir::Name), exportedNames) << "each photo once, under its own name";
    EXPECT_EQ(readAll(taken + "/Colin_Powell_0001.jpg"), "already here");
    // The file put there beforehand must still be alone in the old folder. Its content is checked
    // just above, so neither overwriting it nor adding photos beside it would pass.
    EXPECT_EQ(QDir(taken).entryList(QDir::Files).size(), 1);

    // Delete Chirac's group with his photos: they go to the Trash.
    const QStringList chiracPhotos = f.photosOf(facts, chirac);
    ASSERT_FALSE(chiracPhotos.isEmpty());
    ASSERT_NO_FATAL_FAILURE(choosePersonAction(f, chirac, "Delete Group..."));
    // The button is chosen by the text that PeopleTexts builds for this number of photos, so the
    // count the alert offers to move to the Trash has to agree with the scan data.
    const QString deleteMessage = answerAlert("Delete \"" + chirac + "\"?", PeopleTexts::groupDeleteTrashButton(chiracPhotos.size()));
    ASSERT_FALSE(deleteMessage.isNull());
    ASSERT_TRUE(waitUntil("Chirac's card to go after the group's deletion", [&] { return !f.cardNamed(f.screen<PeopleGridView>(), chirac, false); }, uiLimitMilliseconds));
    // File names are appended to this path without a separator, so trashFolder() has to end in a
    // slash.
    const QString trash = WholeApplicationFixture::trashFolder();
    for (const QString& path : chiracPhotos) {
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
        EXPECT_TRUE(QFile::exists(trash + QFileInfo(path).fileName())) << path.toStdString();
    }
    facts = f.readScanData();
    EXPECT_FALSE(facts.photoCountByName.contains(chirac));
    for (const QString& path : chiracPhotos)
        EXPECT_FALSE(facts.data.assetInfo.contains("file:" + path)) << path.toStdString();
}

// The groups the Duplicates list shows, scrolled through row by row: each the set of files
// on its tiles, and the files whose tiles are marked for removal.
struct ShownGroups {
    // Sets make a comparison independent of the order of the tiles. The list itself keeps the
    // groups in the order in which their first rows appear.
    QList<QSet<QString>> groups;
    QSet<QString> marked;
    // Files whose tiles are flagged as the best of their group. Like `marked`, this gathers over
    // all rows read, so a file's group has to be looked up in `groups`.
    QSet<QString> best;
};

// Walks the rows from top to bottom and gathers tiles by group id, so the result does not depend
// on how many rows a group takes up. A row that yields no widget is recorded as a failure and
// skipped, and the groups read so far are still returned.
ShownGroups shownDuplicateGroups(WholeApplicationFixture& f, DuplicatesView* view)
{
    ShownGroups shown;
    QHash<QString, int> indexOf;
    RowListView* list = view->list();
    for (int row = 0; row < list->rowCount(); ++row) {
        list->scrollToRow(row);
        DuplicateGroupRow* widget = nullptr;
        // The condition itself assigns `widget`, so after a successful wait it holds the widget of
        // this very row. Visibility is asked for as well, since having a widget does not yet mean
        // that the row is on show.
        if (!waitUntil("the Duplicates row's widget", [&] { return (widget = qobject_cast<DuplicateGroupRow*>(list->rowWidget(row))) && widget->isVisible(); },
                             uiLimitMilliseconds)) {
            ADD_FAILURE() << "no widget for row " << row;
            continue;
        }
        // A group can be spread over several rows. Rows with the ids A, A, B give two sets: the
        // second A row finds index 0 in the hash and adds its tiles there, and B opens index 1.
        if (!indexOf.contains(widget->groupId())) {
            indexOf.insert(widget->groupId(), int(shown.groups.size()));
            shown.groups.append(QSet<QString>());
        }
        for (DuplicateTile* tile : widget->visibleTiles()) {
            // Identifiers carry a source prefix such as "file:". They are turned into plain paths
            // so that the sets can be compared directly with the fixture's own file paths.
            const QString path = f.pathOf(tile->state().identifier);
            shown.groups[indexOf.value(widget->groupId())].insert(path);
            if (tile->state().isMarkedForRemoval)
                shown.marked.insert(path);
            if (tile->state().isBest)
                shown.best.insert(path);
        }
    }
    return shown;
}

// Similar photos finds the exact copies and the resized copy; exact matching finds only the
// copies, Auto Mark keeps one of each, and removal moves the others to the Trash.
void removeDuplicates(WholeApplicationFixture& f)
{
    auto* view = f.open<DuplicatesView>(AppTab::duplicates);
    ASSERT_NE(view, nullptr);
    const auto pair = [](const QString& a, const QString& b) { return QSet<QString>{a, b}; };
    // Both conditions are needed: a list can be empty because grouping is still going on, and rows
    // can be on show while newer groups are awaited.
    ASSERT_TRUE(waitUntil("similar-photo groups on Duplicates", [&] { return view->list()->rowCount() > 0 && !view->isWaitingForGroups(); },
                                uiLimitMilliseconds));
    EXPECT_EQ(view->matchByButton()->text(), "Match by: Similar Photos");
    ShownGroups shown = shownDuplicateGroups(f, view);
    for (const auto& [copy, original] : f.exactCopies)
        EXPECT_TRUE(shown.groups.contains(pair(copy, original))) << copy.toStdString();
    EXPECT_TRUE(shown.groups.contains(pair(f.resizedCopy, f.resizedOriginal)));

    ASSERT_TRUE(click(view->matchByButton()));
    ASSERT_TRUE(chooseMenuEntry("Exact Match"));
    // The button's text alone is not enough, because it can change before the new groups are
    // there. Reading the list at that moment could return the similar-photo groups of the previous
    // mode.
    ASSERT_TRUE(waitUntil("exact-match groups on Duplicates",
        [&] { return view->matchByButton()->text() == "Match by: Exact Match" && !view->isWaitingForGroups(); },
        uiLimitMilliseconds));
    ASSERT_TRUE(view->autoMarkSwitch()->isOn()) << "Auto Mark is on by default";
    // Read anew because the mode decides which groups exist. The marks and best photos used for
    // the removal below have to be those of exact matching, not those of the first reading.
    shown = shownDuplicateGroups(f, view);
    QList<QSet<QString>> expected;
    for (const auto& [copy, original] : f.exactCopies)
        expected.append(pair(copy, original));
    // Sets of sets ignore the order of groups as well as of tiles. Equality also rules out any
    // further group, so the resized copy, which was grouped a moment ago, must not appear here.
    EXPECT_EQ(QSet<QSet<QString>>(shown.groups.begin(), shown.groups.end()), QSet<QSet<QString>>(expected.begin(), expected.end()));
    ASSERT_EQ(shown.marked.size(), f.exactCopies.size()) << "one of each pair is marked";
    ASSERT_EQ(shown.best.size(), f.exactCopies.size()) << "one of each pair is kept";
    // The two counts above would also fit if one file were both marked and best. This rules that
    // out, so no file that is to be kept is among those about to be removed.
    EXPECT_FALSE(shown.best.intersects(shown.marked));

    ASSERT_TRUE(click(view->removeButton()));
    ASSERT_FALSE(answerAlert(QStringLiteral("Remove %1 photo(s)?").arg(shown.marked.size()), "Remove").isNull());
    // A photo library item is deleted by the library, which asks once more.
    const auto libraryMarked = std::count_if(shown.marked.begin(), shown.marked.end(),
                                             [&](const QString& path) { return path.startsWith(f.libraryFolder + "/"); });
    // The second alert is expected just when a library photo is marked; waiting for it with none
    // marked would fail. With three files marked, one of them from the library, the alerts are
    // "Remove 3 photo(s)?" and then "Delete this photo?".
    if (libraryMarked > 0) {
        const QString title = libraryMarked == 1 ? QStringLiteral("Delete this photo?")
                                                 : QStringLiteral("Delete %1 photos?").arg(libraryMarked);
        ASSERT_FALSE(answerAlert(title, "Delete").isNull());
    }
    ASSERT_TRUE(waitUntil("Duplicates to show no exact duplicates after the removal", [&] { return view->emptyLabel()->isVisible(); }, uiLimitMilliseconds))
        << "no exact duplicates are left";
    const QString trash = WholeApplicationFixture::trashFolder();
    for (const QString& path : shown.marked) {
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
        EXPECT_TRUE(QFile::exists(trash + QFileInfo(path).fileName())) << path.toStdString();
    }
    for (const QString& path : shown.best)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    const ScanFacts facts = f.readScanData();
    for (const QString& path : shown.marked) {
        // Library photos are keyed by their path within the library, other files by their full
        // path. With the library at "/a", the file "/a/2024/x.jpg" becomes "photos:2024/x.jpg":
        // the folder has 2 characters, and one more skips the slash.
        const QString identifier = path.startsWith(f.libraryFolder + "/") ? "photos:" + path.mid(f.libraryFolder.size() + 1)
                                                                         : "file:" + path;
        EXPECT_FALSE(facts.data.assetInfo.contains(identifier)) << path.toStdString();
    }
}

// Scrolls first, because the grid need not have a cell for an item that is out of view, then polls
// until the cell is there and visible. Gives null on a timeout. The pointer is good for immediate
// use only, since later scrolling may give the tile to another photo.
LibraryThumbnail* libraryTile(TileGridView* grid, TileIndex index)
{
    grid->scrollToItem(index);
    LibraryThumbnail* tile = nullptr;
    const bool shown = waitUntil("the Library tile",
        [&] { return (tile = qobject_cast<LibraryThumbnail*>(grid->cellFor(index))) && tile->isVisible(); }, uiLimitMilliseconds);
    return shown ? tile : nullptr;
}

// The titles are in section order, so the position of a title in this list is also the section
// number to use in a TileIndex.
QStringList sectionTitles(TileGridView* grid)
{
    QStringList titles;
    for (const TileSection& section : grid->sections())
        titles << section.title;
    return titles;
}

// The photos a month section shows, each tile scrolled into view and read there (tiles are
// recycled as the grid scrolls).
QStringList monthPhotos(TileGridView* grid, int section)
{
    QStringList photos;
    for (int item = 0; item < grid->sections().at(section).count; ++item) {
        LibraryThumbnail* tile = libraryTile(grid, {section, item});
        if (!tile) {
            ADD_FAILURE() << "no tile " << item << " in section " << section;
            continue;
        }
        // The identifier is copied out at once, before the next round scrolls on and the same tile
        // may show a different photo.
        photos << tile->identifier();
    }
    return photos;
}

// Library: both sources in the source menu, the folder's photos by month; the viewer opened
// on a month steps through it and renames the last photo's file.
void browseLibrary(WholeApplicationFixture& f)
{
    auto* library = f.open<LibraryView>(AppTab::library);
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(click(library->sourceButton()));
    const QStringList entries = menuEntries();
    ASSERT_EQ(entries.size(), 2) << entries.join(" | ").toStdString();
    EXPECT_TRUE(entries[0].startsWith("Photos Library \u2014")) << entries[0].toStdString();
    // The count comes from the scan data, not from the menu. With 12 photos the menu entry has to
    // read "Family Trips — 12 photos" and the source button, once chosen, "Family Trips · 12".
    const int folderPhotos = f.readScanData().photoCountByLabel.value("Family Trips");
    EXPECT_EQ(entries[1], QStringLiteral("Family Trips \u2014 %1 photos").arg(folderPhotos));
    ASSERT_TRUE(chooseMenuEntry(entries[1]));
    ASSERT_TRUE(waitUntil("the Library source button to name Family Trips", [&] { return library->sourceButton()->text() == QStringLiteral("Family Trips \u00b7 %1").arg(folderPhotos); }, uiLimitMilliseconds))
        << library->sourceButton()->text().toStdString();

    TileGridView* grid = library->grid();
    ASSERT_TRUE(waitUntil("the August 2025 section in Library", [&] { return sectionTitles(grid).contains("August 2025"); }, uiLimitMilliseconds))
        << sectionTitles(grid).join(" | ").toStdString();
    EXPECT_TRUE(sectionTitles(grid).contains("March 2025")) << "the copy sent in March";
    const int august = int(sectionTitles(grid).indexOf("August 2025"));
    // This reading is the reference for all that follows: the viewer has to step through the same
    // photos in the same order, and the grid is compared with it again after the rename.
    const QStringList month = monthPhotos(grid, august);
    EXPECT_TRUE(month.contains("file:" + WholeApplicationFixture::labelledPath(f.sourceFolder, "Vladimir_Putin", 2)));
    // With a single photo the stepping loop below would not run at all, and the viewer's next
    // button would go untested.
    ASSERT_GE(month.size(), 2);

    // The viewer on the month's first photo steps to its last.
    LibraryThumbnail* first = libraryTile(grid, {august, 0});
    // Fetched afresh because reading the month has scrolled the grid to the section's last photo.
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first, Qt::LeftButton, {}, first->squareRect().center());
    PhotoDetailSheet* sheet = waitForWidget<PhotoDetailSheet>();
    ASSERT_NE(sheet, nullptr);
    PhotoViewerView* viewer = sheet->viewer();
    EXPECT_EQ(viewer->current(), month.first());
    EXPECT_EQ(viewer->counter()->text(), QStringLiteral("1 / %1").arg(month.size()));
    // The index starts at 0 and the counter at 1. In a month of five photos, step 1 expects
    // month[1] and the text "2 / 5".
    for (int step = 1; step < month.size(); ++step) {
        ASSERT_TRUE(click(viewer->nextButton()));
        // Each click waits for its photo before the next one is made. This checks the order photo
        // by photo and keeps clicks from piling up while the viewer is still changing.
        ASSERT_TRUE(waitUntil("the viewer to step forward", [&] { return viewer->current() == month.at(step); }, uiLimitMilliseconds));
        EXPECT_EQ(viewer->counter()->text(), QStringLiteral("%1 / %2").arg(step + 1).arg(month.size()));
    }
    // Either way of ending the row passes: the button may be hidden, or visible but disabled.
    EXPECT_FALSE(viewer->nextButton()->isEnabled() && viewer->nextButton()->isVisible()) << "the month ends here";

    // Back to one of Vladimir Putin's photos, whose file is renamed from the information panel.
    const QString renamed = "file:" + WholeApplicationFixture::labelledPath(f.sourceFolder, "Vladimir_Putin", 2);
    const auto target = month.indexOf(renamed);
    ASSERT_GE(target, 0);
    // The viewer stands on the last photo after the loop above. In a month of five with the target
    // at index 2, `at` runs over 4 and 3, expecting month[3] and then month[2]; if the target is
    // the last photo, nothing is clicked.
    for (auto at = month.size() - 1; at > target; --at) {
        ASSERT_TRUE(click(viewer->previousButton()));
        ASSERT_TRUE(waitUntil("the viewer to step back", [&] { return viewer->current() == month.at(at - 1); }, uiLimitMilliseconds));
    }
    const QString oldPath = f.pathOf(renamed);
    const QString newPath = QFileInfo(oldPath).path() + "/Renamed in the viewer.jpg";
    auto* pencil = viewer->infoPanel()->findChild<QAbstractButton*>("pencilButton");
    ASSERT_TRUE(click(pencil));
    RenameEditor* editor = viewer->infoPanel()->renameEditor();
    ASSERT_TRUE(waitUntil("the rename editor", [&] { return editor->isVisible(); }, uiLimitMilliseconds));
    // The name is typed without an extension, while the expected path ends in ".jpg": the rename
    // has to keep the file's extension by itself.
    typeInto(editor->field(), "Renamed in the viewer");
    QTest::keyClick(editor->field(), Qt::Key_Return);
    // The identifier contains the path, so renaming the file changes the identity of the photo on
    // show. The viewer has to move on to the new identifier rather than keep the old one; on a
    // timeout the editor's own error is printed.
    ASSERT_TRUE(waitUntil("the viewer to show the renamed file", [&] { return viewer->current() == "file:" + newPath; }, uiLimitMilliseconds))
        << viewer->current().toStdString() << " " << editor->error().value_or("").toStdString();
    EXPECT_FALSE(QFile::exists(oldPath));
    EXPECT_TRUE(QFile::exists(newPath));
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil("the viewer sheet to close", [&] { return visibleWidgets<PhotoDetailSheet>().isEmpty(); }, uiLimitMilliseconds));

    // The screen refreshes on the next turn of the event loop.
    QStringList after;
    // The section is looked up again on every poll, because a refresh can rebuild the sections and
    // shift their numbers. The reading that ended the wait stays in `after` for the checks below.
    EXPECT_TRUE(waitUntil("the Library grid to show the renamed file", [&] {
        after = monthPhotos(grid, int(sectionTitles(grid).indexOf("August 2025")));
        return after.contains("file:" + newPath);
    }, uiLimitMilliseconds)) << "the grid follows the rename";
    EXPECT_FALSE(after.contains(renamed));
    // An unchanged size together with the missing old name means that the photo was replaced in
    // place, not listed twice or dropped.
    EXPECT_EQ(after.size(), month.size());
    const ScanFacts facts = f.readScanData();
    EXPECT_TRUE(facts.data.assetInfo.contains("file:" + newPath));
    EXPECT_FALSE(facts.data.assetInfo.contains(renamed));
    // Handed on through the fixture: the test later looks for this file among the folder's photos,
    // before it quits and starts again.
    f.renamedFile = newPath;
}

// A person opened from People: the sheet steps through the person's photos and deletes one
// of them, which goes to the Trash and leaves the person's count.
void deleteFromPersonSheet(WholeApplicationFixture& f)
{
    ScanFacts facts = f.readScanData();
    const QString putin = facts.nameOfPersonWith.value(
        WholeApplicationFixture::labelledPath(f.sourceFolder, "Vladimir_Putin", 1));
    const QStringList photos = f.photosOf(facts, putin);
    // With three or more photos the stepping loop runs, and at least two are left after the
    // deletion, so the person keeps a card and the sheet still has a photo to show.
    ASSERT_GE(photos.size(), 3);
    auto* people = f.open<PeopleGridView>(AppTab::people);
    ASSERT_NE(people, nullptr);
    PersonCard* card = f.cardNamed(people, putin);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->countLabel()->text(), PeopleTexts::cardPhotosText(photos.size()));
    ASSERT_TRUE(click(card));
    PersonDetailView* sheet = waitForWidget<PersonDetailView>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->nameLabel()->text(), putin);
    EXPECT_EQ(sheet->countLabel()->text(), PeopleTexts::photoCountText(photos.size()));
    PhotoViewerView* viewer = sheet->viewer();
    ASSERT_TRUE(sheet->isShowingViewer());
    EXPECT_EQ(viewer->counter()->text(), QStringLiteral("1 / %1").arg(photos.size()));
    QStringList seen{f.pathOf(viewer->current())};
    for (int step = 1; step < photos.size(); ++step) {
        ASSERT_TRUE(click(viewer->nextButton()));
        // The order of the photos in this sheet is not assumed, so the wait is just for a photo
        // other than the last one seen. Whether the right photos came up is settled by the sorted
        // comparison after the loop.
        ASSERT_TRUE(waitUntil("the person sheet's viewer to step forward", [&] { return f.pathOf(viewer->current()) != seen.last(); }, uiLimitMilliseconds));
        seen << f.pathOf(viewer->current());
    }
    // Copies are sorted because `seen` has to keep the order of viewing: stepping back to the
    // photo to delete counts positions in it. Comparing lists rather than sets makes a photo shown
    // twice fail.
    QStringList sortedSeen = seen;
    QStringList sortedPhotos = photos;
    sortedSeen.sort();
    sortedPhotos.sort();
    EXPECT_EQ(sortedSeen, sortedPhotos) << "the sheet steps through the person's photos";

    // Step back to the resized copy and delete it: its similar-photo group goes with it.
    const QString doomed = f.resizedCopy;
    const auto target = seen.indexOf(doomed);
    ASSERT_GE(target, 0);
    for (auto at = seen.size() - 1; at > target; --at) {
        ASSERT_TRUE(click(viewer->previousButton()));
        ASSERT_TRUE(waitUntil("the person sheet's viewer to step back to the resized copy", [&] { return f.pathOf(viewer->current()) == seen.at(at - 1); }, uiLimitMilliseconds));
    }
    ASSERT_TRUE(click(viewer->infoPanel()->button(PhotoInfoTexts::Action::deletePhoto)));
    ASSERT_FALSE(answerAlert(PeopleTexts::deletePhotoTitle, "Delete").isNull());
    ASSERT_TRUE(waitUntil("the person sheet to count one photo fewer", [&] { return sheet->countLabel()->text() == PeopleTexts::photoCountText(photos.size() - 1); },
                                uiLimitMilliseconds)) << sheet->countLabel()->text().toStdString();
    EXPECT_NE(f.pathOf(viewer->current()), doomed);
    // Takes the part after " / ", the total: "3 / 7" gives "7". The position in front of it is
    // left open, as the test does not fix which neighbour is shown after the deletion.
    EXPECT_EQ(viewer->counter()->text().section(" / ", 1), QString::number(photos.size() - 1));
    const QString trash = WholeApplicationFixture::trashFolder();
    EXPECT_FALSE(QFile::exists(doomed));
    EXPECT_TRUE(QFile::exists(trash + QFileInfo(doomed).fileName()));
    ASSERT_TRUE(click(sheet->closeButton()));
    ASSERT_TRUE(waitUntil("the person sheet to close", [&] { return visibleWidgets<PersonDetailView>().isEmpty(); }, uiLimitMilliseconds));
    // The earlier card is given up because the screen may have rebuilt its cards since then. The
    // wait below looks the card up by name on each poll and accepts that it is missing for a
    // while.
    card = nullptr;
    ASSERT_TRUE(waitUntil("the card to count one photo fewer", [&] {
        PersonCard* now = f.cardNamed(f.screen<PeopleGridView>(), putin, false);
        return now && now->countLabel()->text() == PeopleTexts::cardPhotosText(photos.size() - 1);
    }, uiLimitMilliseconds)) << "the card shows one photo fewer";
    facts = f.readScanData();
    EXPECT_EQ(f.photosOf(facts, putin).size(), photos.size() - 1);
    EXPECT_FALSE(f.photosOf(facts, putin).contains(doomed));

    // With the copy gone, the dashboard counts no duplicate group any more.
    auto* dashboard = f.open<DashboardView>(AppTab::dashboard);
    ASSERT_NE(dashboard, nullptr);
    // The duplicate figure is the fourth value. A list that is still too short yields an empty
    // string here, which is not "0", so the wait goes on instead of reading past the end.
    EXPECT_TRUE(waitUntil("the dashboard to count no duplicate group", [&] { return dashboard->statistics()->values().value(3) == "0"; }, uiLimitMilliseconds))
        << dashboard->statistics()->values().join(" | ").toStdString();
}

// What the user sees of the library state on People, the dashboard, Duplicates and Library.
struct SeenState {
    QHash<QString, QString> people;
    QStringList figures;
    QString matchBy;
    // Stays false if Duplicates cannot be opened or its empty text does not show in time, so
    // either case reaches the test as a mismatch.
    bool noDuplicates = false;
    QStringList sources;
    QStringList folderMonths;
    QStringList folderPhotos;
};

// Opens the four screens in turn and ends on Library with Family Trips chosen, so calling it
// changes what is on show. It returns a value, which rules out ASSERT macros; problems are
// recorded as non-fatal failures and whatever was gathered is returned.
SeenState seenState(WholeApplicationFixture& f)
{
    SeenState seen;
    auto* people = f.open<PeopleGridView>(AppTab::people);
    EXPECT_NE(people, nullptr);
    if (people && waitUntil("People's sections", [&] { return !people->gridView()->sections().isEmpty(); }, uiLimitMilliseconds))
        seen.people = f.shownPeople(people);
    // The duplicate figures read "—" until the engine has grouped the photos after start-up.
    if (auto* dashboard = f.open<DashboardView>(AppTab::dashboard)) {
        EXPECT_TRUE(waitUntil("the dashboard's duplicate figures", [&] { return !dashboard->statistics()->values().contains(DashboardFiguresBuilder::emDash()); },
                                    WholeApplicationFixture::scanLimitMilliseconds));
        seen.figures = dashboard->statistics()->values();
    }
    if (auto* duplicates = f.open<DuplicatesView>(AppTab::duplicates)) {
        seen.matchBy = duplicates->matchByButton()->text();
        seen.noDuplicates = waitUntil("Duplicates to show no duplicates", [&] { return duplicates->emptyLabel()->isVisible(); }, uiLimitMilliseconds);
    }
    auto* library = f.open<LibraryView>(AppTab::library);
    if (!library || !click(library->sourceButton())) {
        ADD_FAILURE() << "no Library source menu";
        return seen;
    }
    seen.sources = menuEntries();
    // The second menu entry is the folder source. It is chosen by its full text, count included,
    // which is the same text that goes into `sources` for comparison.
    const QString folder = seen.sources.value(1);
    EXPECT_TRUE(chooseMenuEntry(folder));
    // Sections alone would not do, since those of the source shown before also make the list
    // non-empty. The label is checked too, so that the months read next belong to the folder.
    EXPECT_TRUE(waitUntil("Library to show Family Trips", [&] { return library->selectedSourceLabel() == "Family Trips" && !library->grid()->sections().isEmpty(); },
                                uiLimitMilliseconds));
    seen.folderMonths = sectionTitles(library->grid());
    for (int section = 0; section < seen.folderMonths.size(); ++section)
        seen.folderPhotos << monthPhotos(library->grid(), section);
    return seen;
}

} // namespace

// One long session in which each step builds on the state left by those before it, so the order is
// part of the test. The similar-face search must precede the deletion and the rename it is later
// checked against, and automatic scanning must be on before the restart that relies on it.
TEST_F(WholeApplicationFixture, scansRealPhotosAndEverythingTheUserDoesLasts)
{
    launch();
    scanFromDashboard(*this);
    if (HasFatalFailure())
        return;

    const ScanFacts facts = readScanData();
    ASSERT_EQ(facts.photoCount, photoCount()) << "every photo is scanned once";
    // Needed by the later steps, which find a person through a single labelled photo: that works
    // as intended only if the photos of one label have ended up with one person.
    expectEachLabelledPersonIsOnePerson(facts);

    // People: a card for every person, each showing the photo count the scan data holds.
    auto* people = screen<PeopleGridView>();
    ASSERT_TRUE(waitUntil("People's status summary", [&] { return people->summary()->isVisible(); }, uiLimitMilliseconds));
    EXPECT_EQ(people->summary()->photosText(), PeopleTexts::statusPhotosText(facts.photoCount));
    EXPECT_EQ(people->summary()->facesText(), PeopleTexts::statusFacesText(facts.faceCount));
    EXPECT_EQ(shownPeople(people), cardTexts(facts.photoCountByName));

    // The dashboard's figures.
    auto* dashboard = open<DashboardView>(AppTab::dashboard);
    ASSERT_NE(dashboard, nullptr);
    const QStringList figures = dashboard->statistics()->values();
    ASSERT_GE(figures.size(), 3);
    EXPECT_EQ(figures[0], QString::number(facts.photoCount));
    EXPECT_EQ(figures[1], QString::number(facts.faceCount));
    EXPECT_EQ(figures[2], QString::number(facts.photoCountByName.size()));

    // The dashboard was opened for its figures, and managePeople() works on the screen being shown
    // without opening one, so People has to be brought back first.
    ASSERT_NE(open<PeopleGridView>(AppTab::people), nullptr);
    ASSERT_NO_FATAL_FAILURE(managePeople(*this));
    ASSERT_NO_FATAL_FAILURE(removeDuplicates(*this));
    MatchSummary similar;
    ASSERT_NO_FATAL_FAILURE(searchSimilarFaces(*this, similar));
    ASSERT_NO_FATAL_FAILURE(deleteFromPersonSheet(*this));
    ASSERT_NO_FATAL_FAILURE(browseLibrary(*this));
    ASSERT_NO_FATAL_FAILURE(similarResultsFollow(*this, similar));
    ASSERT_NO_FATAL_FAILURE(aboutCardKeepsItsOwnClicks(*this));
    ASSERT_NO_FATAL_FAILURE(personExportEndsElsewhere(*this));
    ASSERT_NO_FATAL_FAILURE(markupNameShownAsWritten(*this));
    ASSERT_NO_FATAL_FAILURE(turnOnAutomaticScan(*this));

    // Quit, and start a new window over the same home: everything is as it was left.
    const SeenState before = seenState(*this);
    // The full scan data at the moment of quitting. It is the reference for the rest of the test,
    // which expects neither the restart nor the two scans after it to change it.
    const ScanFacts saved = readScanData();
    EXPECT_EQ(before.people, cardTexts(saved.photoCountByName));
    EXPECT_EQ(before.matchBy, "Match by: Exact Match");
    EXPECT_TRUE(before.noDuplicates);
    EXPECT_TRUE(before.folderPhotos.contains("file:" + renamedFile));
    // The pointers `people` and `dashboard` belong to the window that is closed here and must not
    // be used after it. The dashboard is fetched again before its next use.
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_NO_FATAL_FAILURE(launch());
    // The automatic scan has to be over before the screens are read, or the figures would be
    // compared while it is still at work. The data comparison below therefore covers this scan as
    // well as the start itself.
    ASSERT_NO_FATAL_FAILURE(automaticScanRan(*this));
    const SeenState after = seenState(*this);
    EXPECT_EQ(after.people, before.people);
    EXPECT_EQ(after.figures, before.figures);
    EXPECT_EQ(after.matchBy, before.matchBy);
    EXPECT_TRUE(after.noDuplicates);
    EXPECT_EQ(after.sources, before.sources);
    EXPECT_EQ(after.folderMonths, before.folderMonths);
    EXPECT_EQ(after.folderPhotos, before.folderPhotos);
    EXPECT_TRUE(readScanData().data == saved.data) << "starting changed the scan data";
    ASSERT_GE(after.figures.size(), 3);
    EXPECT_EQ(after.figures[0], QString::number(saved.photoCount));
    EXPECT_EQ(after.figures[1], QString::number(saved.faceCount));
    EXPECT_EQ(after.figures[2], QString::number(saved.photoCountByName.size()));

    // Scanning again finds nothing new: the renamed file is not a new photo, the removed
    // ones stay removed, and nobody's faces move.
    dashboard = open<DashboardView>(AppTab::dashboard);
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(click(dashboard->header()->startControl()));
    ScanSourceSelectionView* sheet = waitForWidget<ScanSourceSelectionView>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->rows().size(), 2) << "the folder source is remembered";
    EXPECT_TRUE(sheet->rows()[0]->isChecked() && sheet->rows()[1]->isChecked());
    ASSERT_TRUE(click(sheet->startButton()));
    // Right after the click the dashboard may still be showing, so People and its button can be
    // null. A hidden overlay alone could also mean that the scan has not begun, hence the button's
    // text is required too. The inner `people` hides the outer pointer from the first window.
    ASSERT_TRUE(waitUntil("the second scan to end", [&] {
        auto* people = screen<PeopleGridView>();
        auto* start = people ? people->findChild<StartScanButton*>() : nullptr;
        return start && start->text() == "Start New Scan" && !people->pageHost()->overlay()->isVisible();
    }, scanLimitMilliseconds)) << "the second scan did not end";
    EXPECT_TRUE(readScanData().data == saved.data) << "the second scan changed the scan data";

    // Comes last because it adds photos to the library and ends the application: after it, neither
    // a window nor the saved data would be left to compare with.
    ASSERT_NO_FATAL_FAILURE(quitWhileScanning(*this));
}
