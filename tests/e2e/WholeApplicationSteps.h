#pragma once

#include "e2e/WholeApplicationFixture.h"

#include <QString>

// Steps of the whole-application test kept out of its main file: each drives the window as
// a user would and checks what it shows, and what lands on disk.

// Opens the actions menu of the person's card on People and chooses `entry`.
void choosePersonAction(WholeApplicationFixture& f, const QString& name, const QString& entry);
QString readAll(const QString& path);

// The similar-face search's summary as the query panel draws it.
struct MatchSummary {
    QString name;
    int shown = -1;
    int all = -1;
};

// A never-scanned photo of one person dropped on the similar-face screen: the matches are
// that person's photos; two are ticked and exported, one of them deleted. `after` is the
// summary once the deletion is shown.
void searchSimilarFaces(WholeApplicationFixture& f, MatchSummary& after);
// After the resized copy was deleted and a photo renamed elsewhere, the kept search shows
// neither the deleted photo nor the old name. `before` is the summary those changes started from.
void similarResultsFollow(WholeApplicationFixture& f, const MatchSummary& before);
// Starts the search over with the same photo and gives the matched name as drawn.
void searchAgain(WholeApplicationFixture& f, QString& matchedName);

// Clicks on the About card's texts, rows and padding keep it open; one outside closes it.
void aboutCardKeepsItsOwnClicks(WholeApplicationFixture& f);
// A person export that ends while another screen is shown is reported once People shows again.
void personExportEndsElsewhere(WholeApplicationFixture& f);
// A person renamed to markup is shown as written on People, the person sheet and the
// similar-face screen.
void markupNameShownAsWritten(WholeApplicationFixture& f);
// Settings: the "Automatic Scan on Launch" switch, turned on with the mouse.
void turnOnAutomaticScan(WholeApplicationFixture& f);
// Right after a launch with the switch on: People is shown and a scan runs on its own and ends.
void automaticScanRan(WholeApplicationFixture& f);
// New photos in the library, a scan over them, and Ctrl+Q while it runs: the application
// is gone within two seconds.
void quitWhileScanning(WholeApplicationFixture& f);
