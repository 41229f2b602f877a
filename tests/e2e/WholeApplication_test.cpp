// The whole application on real photos, driven through its window as a user would: the
// real engine, the real face networks, a private X server and a throw-away home.
#include "e2e/QtPrinting.h"
#include "e2e/UserActions.h"
#include "e2e/WholeApplicationFixture.h"

#include "dashboard/DashboardView.h"
#include "dashboard/DashboardHeader.h"
#include "dashboard/StartScanControl.h"
#include "dashboard/StatisticsCard.h"
#include "people/PeopleGridView.h"
#include "people/PeopleStatusSummary.h"
#include "people/PeopleTexts.h"
#include "people/PersonCard.h"
#include "people/PersonMenuOrProgress.h"
#include "people/PersonMergePickerView.h"
#include "people/RenamePersonSheet.h"
#include "library/duplicates/DuplicateGroupRow.h"
#include "library/duplicates/DuplicateTile.h"
#include "library/duplicates/DuplicatesView.h"
#include "library/duplicates/FilledActionButton.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/scan/AddFolderButton.h"
#include "ui/widgets/RowListView.h"
#include "ui/scan/ScanPageHost.h"
#include "ui/scan/ScanSourceSelectionView.h"
#include "ui/scan/ScanningOverlay.h"
#include "ui/scan/SelectableSourceRow.h"
#include "ui/kit/GradientPill.h"
#include "ui/widgets/TileGridView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

using namespace UserActions;

namespace {

// The scan as the user starts it on the dashboard: the start control, the source sheet (the
// folder source added there through the folder chooser), "Start Scan", the overlay over
// People until the scan ends.
void scanFromDashboard(WholeApplicationFixture& f)
{
    auto* dashboard = f.screen<DashboardView>();
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(click(dashboard->header()->startControl()));
    ScanSourceSelectionView* sheet = waitForWidget<ScanSourceSelectionView>();
    ASSERT_NE(sheet, nullptr) << "the start control opens the source sheet";
    ASSERT_EQ(sheet->rows().size(), 1) << "only the photo library before a folder is added";
    EXPECT_TRUE(sheet->rows()[0]->isChecked());

    ASSERT_TRUE(click(sheet->addFolderButton()));
    ASSERT_TRUE(chooseFolder(f.sourceFolder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->rows().size() == 2; }, uiLimitMilliseconds));
    EXPECT_EQ(sheet->rows()[1]->name(), QStringLiteral("Family Trips"));
    EXPECT_TRUE(sheet->rows()[1]->isChecked());

    ASSERT_TRUE(click(sheet->startButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.screen<PeopleGridView>() != nullptr; }, uiLimitMilliseconds))
        << "starting from the dashboard shows People";
    ScanningOverlay* overlay = f.screen<PeopleGridView>()->pageHost()->overlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isVisible(); }, uiLimitMilliseconds)) << "the overlay shows";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.screen<PeopleGridView>()->pageHost()->overlay()->isVisible(); },
                                WholeApplicationFixture::scanLimitMilliseconds))
        << "the scan did not end";
}

// Opens the actions menu of the person's card and chooses `entry`.
void choosePersonAction(WholeApplicationFixture& f, const QString& name, const QString& entry)
{
    auto* people = f.screen<PeopleGridView>();
    ASSERT_NE(people, nullptr);
    PersonCard* card = f.cardNamed(people, name);
    ASSERT_NE(card, nullptr) << "no card for " << name.toStdString();
    ASSERT_TRUE(click(card->trailing()->menuButton()));
    ASSERT_TRUE(chooseMenuEntry(entry)) << entry.toStdString();
}

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Rename, merge, export and delete a group, each through the card's menu and the sheets
// and alerts it opens; each checked on the cards and in the scan data on disk.
void managePeople(WholeApplicationFixture& f)
{
    ScanFacts facts = f.readScanData();
    const QString colin = facts.nameOfPersonWith.value(
        WholeApplicationFixture::labelledPath(f.libraryFolder + "/2024", "Colin_Powell", 1));
    const QString ariel = facts.nameOfPersonWith.value(
        WholeApplicationFixture::labelledPath(f.libraryFolder + "/2024", "Ariel_Sharon", 1));
    const QString chirac = facts.nameOfPersonWith.value(
        WholeApplicationFixture::labelledPath(f.sourceFolder, "Jacques_Chirac", 1));
    ASSERT_FALSE(colin.isEmpty() || ariel.isEmpty() || chirac.isEmpty());

    // Rename.
    ASSERT_NO_FATAL_FAILURE(choosePersonAction(f, colin, "Rename..."));
    RenamePersonSheet* rename = waitForWidget<RenamePersonSheet>();
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->nameField()->text(), colin);
    typeInto(rename->nameField(), "Colin Powell");
    QTest::keyClick(rename->nameField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.cardNamed(f.screen<PeopleGridView>(), "Colin Powell", false); }, uiLimitMilliseconds));
    facts = f.readScanData();
    EXPECT_TRUE(facts.photoCountByName.contains("Colin Powell"));
    EXPECT_FALSE(facts.photoCountByName.contains(colin));

    // Merge Ariel's person into Colin Powell.
    const int merged = f.photosOfPeople(facts, {"Colin Powell", ariel});
    ASSERT_NO_FATAL_FAILURE(choosePersonAction(f, ariel, "Merge into..."));
    PersonMergePickerView* picker = waitForWidget<PersonMergePickerView>();
    ASSERT_NE(picker, nullptr);
    QTest::keyClicks(picker->searchField(), "Colin");
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->visibleCandidates().size() == 1; }, uiLimitMilliseconds));
    ASSERT_TRUE(click(picker->list()->cellFor({0, 0})));
    const QString mergeMessage = answerAlert("Merge into Colin Powell?", "Merge");
    ASSERT_FALSE(mergeMessage.isNull()) << "the merge asks first";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.cardNamed(f.screen<PeopleGridView>(), ariel, false); }, uiLimitMilliseconds));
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
        QFile clash(taken + "/Colin_Powell_0001.jpg");
        ASSERT_TRUE(clash.open(QIODevice::WriteOnly));
        clash.write("already here");
    }
    ASSERT_NO_FATAL_FAILURE(choosePersonAction(f, "Colin Powell", "Export Photos..."));
    ASSERT_TRUE(chooseFolder(exports));
    const QString exportMessage = answerAlert("Export", "OK");
    const QString created = taken + " (2)";
    EXPECT_EQ(exportMessage, QStringLiteral("Exported %1 photo(s) of Colin Powell to \"%2\".")
                                 .arg(merged).arg(QFileInfo(created).fileName()));
    EXPECT_EQ(QDir(created).entryList(QDir::Files).size(), merged);
    EXPECT_EQ(readAll(taken + "/Colin_Powell_0001.jpg"), "already here");
    EXPECT_EQ(QDir(taken).entryList(QDir::Files).size(), 1);

    // Delete Chirac's group with his photos: they go to the Trash.
    const QStringList chiracPhotos = f.photosOf(facts, chirac);
    ASSERT_FALSE(chiracPhotos.isEmpty());
    ASSERT_NO_FATAL_FAILURE(choosePersonAction(f, chirac, "Delete Group..."));
    const QString deleteMessage = answerAlert("Delete \"" + chirac + "\"?", PeopleTexts::groupDeleteTrashButton(chiracPhotos.size()));
    ASSERT_FALSE(deleteMessage.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.cardNamed(f.screen<PeopleGridView>(), chirac, false); }, uiLimitMilliseconds));
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/";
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
    QList<QSet<QString>> groups;
    QSet<QString> marked;
    QSet<QString> best;
};

ShownGroups shownDuplicateGroups(WholeApplicationFixture& f, DuplicatesView* view)
{
    ShownGroups shown;
    QHash<QString, int> indexOf;
    RowListView* list = view->list();
    for (int row = 0; row < list->rowCount(); ++row) {
        list->scrollToRow(row);
        DuplicateGroupRow* widget = nullptr;
        if (!QTest::qWaitFor([&] { return (widget = qobject_cast<DuplicateGroupRow*>(list->rowWidget(row))) && widget->isVisible(); },
                             uiLimitMilliseconds)) {
            ADD_FAILURE() << "no widget for row " << row;
            continue;
        }
        if (!indexOf.contains(widget->groupId())) {
            indexOf.insert(widget->groupId(), int(shown.groups.size()));
            shown.groups.append(QSet<QString>());
        }
        for (DuplicateTile* tile : widget->visibleTiles()) {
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->list()->rowCount() > 0; }, uiLimitMilliseconds));
    EXPECT_EQ(view->matchByButton()->text(), "Match by: Similar Photos");
    ShownGroups shown = shownDuplicateGroups(f, view);
    for (const auto& [copy, original] : f.exactCopies)
        EXPECT_TRUE(shown.groups.contains(pair(copy, original))) << copy.toStdString();
    EXPECT_TRUE(shown.groups.contains(pair(f.resizedCopy, f.resizedOriginal)));

    ASSERT_TRUE(click(view->matchByButton()));
    ASSERT_TRUE(chooseMenuEntry("Exact Match"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->matchByButton()->text() == "Match by: Exact Match"; }, uiLimitMilliseconds));
    ASSERT_TRUE(view->autoMarkSwitch()->isOn()) << "Auto Mark is on by default";
    shown = shownDuplicateGroups(f, view);
    QList<QSet<QString>> expected;
    for (const auto& [copy, original] : f.exactCopies)
        expected.append(pair(copy, original));
    EXPECT_EQ(QSet<QSet<QString>>(shown.groups.begin(), shown.groups.end()), QSet<QSet<QString>>(expected.begin(), expected.end()));
    ASSERT_EQ(shown.marked.size(), f.exactCopies.size()) << "one of each pair is marked";
    ASSERT_EQ(shown.best.size(), f.exactCopies.size()) << "one of each pair is kept";
    EXPECT_FALSE(shown.best.intersects(shown.marked));

    ASSERT_TRUE(click(view->removeButton()));
    ASSERT_FALSE(answerAlert(QStringLiteral("Remove %1 photo(s)?").arg(shown.marked.size()), "Remove").isNull());
    // A photo library item is deleted by the library, which asks once more.
    const auto libraryMarked = std::count_if(shown.marked.begin(), shown.marked.end(),
                                             [&](const QString& path) { return path.startsWith(f.libraryFolder + "/"); });
    if (libraryMarked > 0) {
        const QString title = libraryMarked == 1 ? QStringLiteral("Delete this photo?")
                                                 : QStringLiteral("Delete %1 photos?").arg(libraryMarked);
        ASSERT_FALSE(answerAlert(title, "Delete").isNull());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->emptyLabel()->isVisible(); }, uiLimitMilliseconds))
        << "no exact duplicates are left";
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/";
    for (const QString& path : shown.marked) {
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
        EXPECT_TRUE(QFile::exists(trash + QFileInfo(path).fileName())) << path.toStdString();
    }
    for (const QString& path : shown.best)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    const ScanFacts facts = f.readScanData();
    for (const QString& path : shown.marked) {
        const QString identifier = path.startsWith(f.libraryFolder + "/") ? "photos:" + path.mid(f.libraryFolder.size() + 1)
                                                                         : "file:" + path;
        EXPECT_FALSE(facts.data.assetInfo.contains(identifier)) << path.toStdString();
    }
}

} // namespace

TEST_F(WholeApplicationFixture, scansRealPhotosAndEverythingTheUserDoesLasts)
{
    launch();
    scanFromDashboard(*this);
    if (HasFatalFailure())
        return;

    const ScanFacts facts = readScanData();
    ASSERT_EQ(facts.photoCount, photoCount()) << "every photo is scanned once";
    expectEachLabelledPersonIsOnePerson(facts);

    // People: a card for every person, each showing the photo count the scan data holds.
    auto* people = screen<PeopleGridView>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return people->summary()->isVisible(); }, uiLimitMilliseconds));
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

    ASSERT_NE(open<PeopleGridView>(AppTab::people), nullptr);
    ASSERT_NO_FATAL_FAILURE(managePeople(*this));
    ASSERT_NO_FATAL_FAILURE(removeDuplicates(*this));
}
