/*
 * Plays whole user journeys against the running application with real clicks, menu choices and key
 * presses, and checks the outcome in the widgets, the engine and the files on disk. Each step
 * takes the launched fixture and leaves its changes in the application for whatever runs next. The
 * steps on people need a finished scan whose persons already have names, and the check of the
 * automatic scan belongs directly after a launch. Quitting during a scan destroys the application,
 * so a step that needs the window can follow it only after another launch.
 */
#include "e2e/WholeApplicationSteps.h"

#include "e2e/QtPrinting.h"
#include "e2e/UserActions.h"
#include "ui/ShownText.h"

#include "app/about/AboutOverlay.h"
#include "app/about/AboutPopoverState.h"
#include "app/about/AboutPopoverView.h"
#include "app/shell/HeaderControls.h"
#include "dashboard/DashboardHeader.h"
#include "dashboard/DashboardView.h"
#include "dashboard/StartScanControl.h"
#include "dashboard/settings/SettingsView.h"
#include "library/LibraryView.h"
#include "people/PeopleGridView.h"
#include "people/PersonCard.h"
#include "people/PersonDetailView.h"
#include "people/PersonMenuOrProgress.h"
#include "people/RenamePersonSheet.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/scan/ScanPageHost.h"
#include "ui/scan/ScanSourceSelectionView.h"
#include "ui/scan/ScanningOverlay.h"
#include "ui/scan/SelectableSourceRow.h"
#include "ui/scan/StartScanButton.h"
#include "ui/widgets/TapArea.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>

using namespace UserActions;

// Expects People to be the current screen already and does not open it. A failed assertion leaves
// only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
void choosePersonAction(WholeApplicationFixture& f, const QString& name, const QString& entry)
{
    auto* people = f.screen<PeopleGridView>();
    ASSERT_NE(people, nullptr);
    // cardNamed also scrolls the card into view, which the click on its menu button needs.
    PersonCard* card = f.cardNamed(people, name);
    ASSERT_NE(card, nullptr) << "no card for " << name.toStdString();
    ASSERT_TRUE(click(card->trailing()->menuButton()));
    ASSERT_TRUE(chooseMenuEntry(entry)) << entry.toStdString();
}

QString readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened and an empty file both give an empty string, so a caller that
    // must tell them apart has to check that the file exists.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

namespace {

// The label of `root` whose text is `text`, for a click on it.
QLabel* labelWithText(QWidget* root, const QString& text)
{
    // The whole text has to match and the label has to be visible, so a hidden label with the same
    // words is passed over.
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->text() == text && label->isVisible())
            return label;
    ADD_FAILURE() << "no label \"" << text.toStdString() << "\"";
    // The caller turns this null into the point (-1, -1), which lies outside the card and stops
    // the test at the check before the click.
    return nullptr;
}

} // namespace

void aboutCardKeepsItsOwnClicks(WholeApplicationFixture& f)
{
    auto* controls = qobject_cast<HeaderControls*>(f.window()->menuBar()->cornerWidget());
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(click(controls->aboutButton()));
    AboutOverlay* overlay = f.content().aboutOverlay();
    // A guarded pointer, because the card can be deleted when it closes; it then reads as null
    // instead of dangling.
    QPointer<AboutPopoverView> card;
    ASSERT_TRUE(waitUntil("the About card to show", [&] { return (card = overlay->card()) && card->isVisible(); }, uiLimitMilliseconds));

    // Its texts (which take no clicks themselves), a feature row, the footer and the padding
    // at its edges: the window's hit-testing finds the card or a part of it each time.
    const auto centreOf = [&](QWidget* part) { return part ? part->mapTo(card, part->rect().center()) : QPoint(-1, -1); };
    // The spots are plain points in the card's coordinates, worked out once while the card is
    // open. They stay usable when a closed card is opened again as a new widget.
    const QList<std::pair<const char*, QPoint>> spots{
        {"the tagline", centreOf(labelWithText(card, "Smart face detection. Organized memories. 100% private."))},
        {"a feature row", centreOf(labelWithText(card, "Find Duplicates"))},
        {"the privacy note", centreOf(labelWithText(card, "Your Photos Stay Private"))},
        {"the footer", centreOf(card->findChild<QLabel*>("aboutFooter"))},
        {"the left padding", QPoint(5, card->height() / 2)},
        {"the bottom padding", QPoint(card->width() / 2, card->height() - 5)},
    };
    for (const auto& [where, spot] : spots) {
        ASSERT_TRUE(card->rect().contains(spot)) << where;
        ASSERT_TRUE(clickAt(card, spot)) << where;
        // An expectation rather than an assertion, so one spot that closes the card does not hide
        // the results of the others. The card is then opened again for the next spot.
        EXPECT_TRUE(f.application().aboutState().isPresented()) << "a click on " << where << " closed the card";
        if (!f.application().aboutState().isPresented()) {
            ASSERT_TRUE(click(controls->aboutButton()));
        }
        ASSERT_TRUE(waitUntil("the About card to show again", [&] { return overlay->card() && overlay->card()->isVisible(); }, uiLimitMilliseconds));
        // After a reopening the overlay may hold another card, so the pointer is fetched again for
        // the next click.
        card = overlay->card();
    }

    // A click beside it, over the sidebar, closes it and does nothing else.
    const AppTab shown = f.content().selection();
    // The selected tab was noted just before. A click that passed through the overlay to a sidebar
    // row could change it, which the last check would show.
    ASSERT_TRUE(clickAt(&f.content(), QPoint(120, f.content().height() / 2)));
    EXPECT_FALSE(f.application().aboutState().isPresented());
    // The state says closed at once, while the widgets may take a little longer to go, so these
    // are waited for.
    EXPECT_TRUE(waitUntil("the About card to close", [&] { return !overlay->isVisible() && !overlay->card(); }, uiLimitMilliseconds));
    EXPECT_EQ(f.content().selection(), shown) << "the click went no further than the overlay";
}

// Starts an export on People, leaves for Library while it is under way, and then comes back for
// its result. The saved scan data gives the number of files to expect.
void personExportEndsElsewhere(WholeApplicationFixture& f)
{
    ASSERT_NE(f.open<PeopleGridView>(AppTab::people), nullptr);
    const ScanFacts facts = f.readScanData();
    const QStringList photos = f.photosOf(facts, "Colin Powell");
    // Without this check an empty list would make the later comparison of 0 copied with 0 expected
    // succeed with nothing exported.
    ASSERT_FALSE(photos.isEmpty());
    const QString exports = QDir::homePath() + "/Exports While Away";
    ASSERT_TRUE(QDir().mkpath(exports));
    ASSERT_NO_FATAL_FAILURE(choosePersonAction(f, "Colin Powell", "Export Photos..."));
    ASSERT_TRUE(chooseFolder(exports));
    // Straight to another screen, before the export can end: nothing is copied yet.
    const FullLibraryScanViewModel& engine = f.content().engine();
    // Counts files only when the export has made exactly one folder. No folder yet, or more than
    // one, counts as 0 and keeps the wait going.
    const auto exported = [&] {
        const QStringList made = QDir(exports).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return made.size() == 1 ? QDir(exports + "/" + made[0]).entryList(QDir::Files).size() : qsizetype(0);
    };
    ASSERT_TRUE(QDir(exports).isEmpty()) << "the export ended before the screen changed";
    ASSERT_NE(f.open<LibraryView>(AppTab::library), nullptr);
    // Both conditions are needed: the last file can already be in the folder while the engine
    // still has the export marked as running.
    ASSERT_TRUE(waitUntil("the export started on People to end while Library shows", [&] { return exported() == photos.size() && !engine.exportingPersonID(); }, uiLimitMilliseconds))
        << "the export did not end: " << exported() << " of " << photos.size() << " copied, "
        << QDir(exports).entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(" | ").toStdString() << " "
        << engine.exportingPersonID().has_value();

    // The alert with the result is looked for only after People is open again.
    ASSERT_NE(f.open<PeopleGridView>(AppTab::people), nullptr);
    const QString message = answerAlert("Export", "OK");
    const QStringList made = QDir(exports).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1) << made.join(" | ").toStdString();
    // The message is compared with the name of the folder found on disk, so the test does not fix
    // how that folder is named.
    EXPECT_EQ(message, QStringLiteral("Exported %1 photo(s) of Colin Powell to \"%2\".").arg(photos.size()).arg(made[0]));
    EXPECT_TRUE(waitUntil("OK to clear the export's result", [&] { return !engine.exportResultMessage(); }, uiLimitMilliseconds))
        << "OK clears the result, so it is shown once";
}

// A QLabel left to detect its text format would take this name for rich text and show a bold "Ann"
// without the tags. The step renames one person and checks the name in three places, and it does
// not change the name back.
void markupNameShownAsWritten(WholeApplicationFixture& f)
{
    const QString markup = "<b>Ann</b>";
    // The person is looked up through a photo rather than by a fixed name, so the step works
    // whatever name that person has at this point.
    const QString putin = f.readScanData().nameOfPersonWith.value(
        WholeApplicationFixture::labelledPath(f.sourceFolder, "Vladimir_Putin", 1));
    auto* people = f.open<PeopleGridView>(AppTab::people);
    ASSERT_NE(people, nullptr);
    ASSERT_NO_FATAL_FAILURE(choosePersonAction(f, putin, "Rename..."));
    RenamePersonSheet* rename = waitForWidget<RenamePersonSheet>();
    ASSERT_NE(rename, nullptr);
    typeInto(rename->nameField(), markup);
    QTest::keyClick(rename->nameField(), Qt::Key_Return);
    PersonCard* card = nullptr;
    // The card may still have its old name on the first checks, so a miss must not count as a
    // failure; the false argument sees to that. Each check goes through the cards anew.
    ASSERT_TRUE(waitUntil("a card named <b>Ann</b>", [&] { return (card = f.cardNamed(people, markup, false)) != nullptr; }, uiLimitMilliseconds));
    EXPECT_EQ(shownText(*card->nameLabel()), markup) << "on People";

    ASSERT_TRUE(click(card));
    PersonDetailView* sheet = waitForWidget<PersonDetailView>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(shownText(*sheet->nameLabel()), markup) << "on the person sheet";
    ASSERT_TRUE(click(sheet->closeButton()));
    // The sheet has to be gone before the next search begins, as that one works with the screens
    // behind it.
    ASSERT_TRUE(waitUntil("the person sheet to close", [&] { return visibleWidgets<PersonDetailView>().isEmpty(); }, uiLimitMilliseconds));

    QString matched;
    ASSERT_NO_FATAL_FAILURE(searchAgain(f, matched));
    EXPECT_EQ(matched, markup) << "on the similar-face screen";
}

// Leaves the switch on for a later launch, whose effect automaticScanRan then checks.
void turnOnAutomaticScan(WholeApplicationFixture& f)
{
    auto* settings = f.open<SettingsView>(AppTab::settings);
    ASSERT_NE(settings, nullptr);
    SwitchToggle* autoScan = settings->autoScanSwitch();
    // A click flips the switch, so if it were already on, the click below would turn it off.
    ASSERT_FALSE(autoScan->isOn()) << "off until the user turns it on";
    ASSERT_TRUE(click(autoScan));
    ASSERT_TRUE(waitUntil("the Automatic Scan switch to turn on", [&] { return autoScan->isOn(); }, uiLimitMilliseconds));
}

// Belongs directly after a launch with the automatic scan turned on. It asks for the current
// screen without opening one, so People has to have come up without a click.
void automaticScanRan(WholeApplicationFixture& f)
{
    auto* people = f.screen<PeopleGridView>();
    ASSERT_NE(people, nullptr) << "a launch that scans shows People";
    EXPECT_EQ(f.content().selection(), AppTab::people);
    // Being idle is not enough, since the engine is also idle before the scan starts; the count of
    // 1 rules that out. A second start would raise the count to 2, and the wait could then no
    // longer succeed.
    ASSERT_TRUE(waitUntil("the automatic scan to start once and end", [&] { return f.scansStarted() == 1 && !f.content().engine().isScanning(); },
                                WholeApplicationFixture::scanLimitMilliseconds))
        << f.scansStarted() << " scan(s) started on their own";
    // This status shows that the scan found its photos already recorded and did not take them for
    // new ones.
    EXPECT_EQ(f.content().engine().statusText(), "Nothing new to scan.");
    EXPECT_TRUE(waitUntil("the scanning overlay to go", [&] { return !people->pageHost()->overlay()->isVisible(); }, uiLimitMilliseconds));
}

namespace {

// Copies of every shared face photo into the library under new names: enough work for a
// scan of several seconds. Gives how many.
int addLibraryPhotos(WholeApplicationFixture& f)
{
    const QString folder = f.libraryFolder + "/2026";
    if (!QDir().mkpath(folder))
        return 0;
    int added = 0;
    // Each shared photo is copied once per round, with the round number in its name: 60 photos
    // give 120 files, while 49 would give 98 and miss the caller's minimum of 100. The directory
    // iterator runs through only once, so each round makes a new one.
    for (int round = 1; round <= 2; ++round) {
        QDirIterator photos(f.facesFolder(), {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
        while (photos.hasNext()) {
            const QString from = photos.next();
            const QString to = QStringLiteral("%1/Later %2 %3.jpg").arg(folder, QFileInfo(from).completeBaseName()).arg(round);
            // A copy that fails, for instance because the name is already taken, is left out of
            // the count.
            if (QFile::copy(from, to))
                ++added;
        }
    }
    return added;
}

} // namespace

void quitWhileScanning(WholeApplicationFixture& f)
{
    const int added = addLibraryPhotos(f);
    ASSERT_GE(added, 100);
    auto* dashboard = f.open<DashboardView>(AppTab::dashboard);
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(click(dashboard->header()->startControl()));
    ScanSourceSelectionView* sheet = waitForWidget<ScanSourceSelectionView>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(click(sheet->startButton()));
    const FullLibraryScanViewModel& engine = f.content().engine();
    // Waits for the overlay and at least one scanned photo, so that the quit falls in the middle
    // of real work and not before it begins.
    ASSERT_TRUE(waitUntil("the scan over the new photos to get going", [&] {
        auto* people = f.screen<PeopleGridView>();
        return people && people->pageHost()->overlay()->isVisible() && engine.scannedCount() >= 1;
    }, WholeApplicationFixture::scanLimitMilliseconds)) << "the scan never got going";
    // If the scan had already ended, the measured time would say nothing about quitting during
    // one, so the step stops here instead of passing.
    ASSERT_TRUE(engine.isScanning() && engine.scannedCount() < engine.totalToScan())
        << "the scan ended before Ctrl+Q: " << engine.scannedCount() << " of " << engine.totalToScan();

    // A hang check, not a benchmark: only a quit that keeps the user waiting fails. The
    // network pass under way still ends first, and a sanitized build runs it several times
    // slower, so there the bound stretches with it.
#if defined(__SANITIZE_ADDRESS__)
    constexpr qint64 quitLimitMilliseconds = 6000;
#else
    constexpr qint64 quitLimitMilliseconds = 2000;
#endif
    // The application is destroyed inside this call, so the engine reference and the widgets found
    // above must not be used after it.
    const qint64 elapsed = f.quitWithShortcut();
    // A negative result is already a recorded failure. Without this check, -1 would pass as a time
    // below the limit.
    if (elapsed >= 0) {
        EXPECT_LE(elapsed, quitLimitMilliseconds) << "quitting during a scan took " << elapsed << " ms";
    }
}
