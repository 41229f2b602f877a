/*
 * Drives the real window through a fixed tour as one coroutine, saving numbered pictures on the
 * way. Sources come first, then a scan, because the tabs and the photo sheet are photographed with
 * its results; the duplicates, library and similar-faces tours follow on the same window, and the
 * application quits at the end. Sleeps between steps let the event loop run so that screens can
 * settle before each picture.
 */
#include "app/shell/ScreenshotRunner.h"

#include "app/TrelvaneApplication.h"
#include "app/shell/ContentView.h"
#include "app/shell/MainWindow.h"
#include "app/about/AboutPopoverState.h"
#include "app/shell/screenshots/ScreenshotSupport.h"
#include "dashboard/ManageSourcesView.h"
#include "engine/FullLibraryScanViewModel.h"
#include "ui/scan/ScanSourceSelectionView.h"
#include "ui/ScreenEnvironment.h"
#include "ui/scan/StartScanButton.h"
#include "viewer/PhotoDetailSheet.h"
#include "viewer/PhotoInfoPanel.h"
#include "viewer/PhotoViewerView.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The two strings are taken by value because the coroutine outlives the call that starts it; app
// is a reference and must last for the whole run.
QCoro::Task<> run(TrelvaneApplication& app, QString folder, QString sourceFolder)
{
    // The window can go during a wait, so this pointer turns null then instead of dangling.
    QPointer<MainWindow> window = app.window();
    co_await QCoro::sleepFor(500ms);
    if (!window)
        co_return;
    ContentView* content = window->content();
    QCoro::Task<bool> starting = waitUntil([content] { return content->isReady(); }, 5min);
    if (!co_await starting || !window)
        co_return;
    FullLibraryScanViewModel& engine = content->engine();

    // An added folder source, through the chooser the user sees.
    if (!sourceFolder.isEmpty() && engine.folderSources().isEmpty()) {
        // A QCoro task starts running when called, so the chooser is already being asked for when
        // the next line looks for it. Awaiting adding first would leave nobody to answer the
        // dialog.
        QCoro::Task<> adding = engine.addFolderSource();
        QCoro::Task<bool> answering = chooseFolderInDialog(sourceFolder);
        if (!co_await answering)
            qWarning("screenshot: the folder chooser did not open");
        co_await adding;
    }

    // The sources as the user manages them.
    content->setSelection(AppTab::dashboard);
    auto* manage = new ManageSourcesView(engine, window);
    manage->open();
    co_await QCoro::sleepFor(400ms);
    // The sheet is a window of its own, which grab() on the main window would not include.
    saveScreenshot(windowWithSheet(window, manage), folder + QStringLiteral("/8-manage-sources.png"));
    manage->accept();

    // A scan started from a page's bottom bar: the selection sheet, then the page under the
    // scanning overlay.
    content->setSelection(AppTab::people);
    co_await QCoro::sleepFor(300ms);
    if (auto* start = content->currentScreen()->findChild<StartScanButton*>()) {
        start->openSourceSelection();
        co_await QCoro::sleepFor(400ms);
        if (ScanSourceSelectionView* sheet = start->sourceSelection()) {
            saveScreenshot(windowWithSheet(window, sheet), folder + QStringLiteral("/9-scan-sources.png"));
            sheet->startButton()->click();
        }
        auto scanning = [&] { return engine.isScanning(); };
        // The answer is not used: if no scan is seen within 5 seconds, the tour takes its picture
        // anyway.
        QCoro::Task<bool> starting = waitUntil(scanning, 5s);
        co_await starting;
        co_await QCoro::sleepFor(400ms); // a scan of these few photos ends in about a second
        saveScreenshot(window->grab(), folder + QStringLiteral("/10-scanning.png"));
    } else {
        qWarning("screenshot: the People screen has no start-scan button");
        engine.startScan();
    }
    // Also covers the branch that called startScan() directly; after 10 minutes the tour warns and
    // carries on.
    auto finished = [&] { return !engine.isScanning(); };
    QCoro::Task<bool> scanning = waitUntil(finished, 10min);
    if (!co_await scanning)
        qWarning("screenshot: the scan did not finish");
    qInfo("screenshot: %s", qPrintable(engine.statusText()));
    co_await QCoro::sleepFor(500ms);

    int index = 1;
    for (AppTab tab : allAppTabs()) {
        content->setSelection(tab);
        co_await QCoro::sleepFor(600ms);
        // Numbers start at 1, so six tabs take 1 to 6 and the About picture follows as 7.
        saveScreenshot(window->grab(), QStringLiteral("%1/%2-%3.png").arg(folder).arg(index++).arg(rawValue(tab)));
    }
    content->setSelection(AppTab::dashboard);
    app.showAbout();
    co_await QCoro::sleepFor(400ms);
    saveScreenshot(window->grab(), folder + QStringLiteral("/7-about.png"));
    app.aboutState().setIsPresented(false);

    // The photo detail sheet over a photo file, with its rename editor open, and over a
    // library item.
    const QStringList files = engine.photoIdentifiers(QFileInfo(sourceFolder).fileName());
    const QStringList items = engine.photoIdentifiers(QStringLiteral("Apple Photos Library"));
    if (!files.isEmpty()) {
        // The sheet may close during any of the sleeps below, so it is checked again after each
        // one.
        QPointer<PhotoDetailSheet> sheet = new PhotoDetailSheet(content->screenEnvironment(), files.first(), files, window);
        sheet->open();
        co_await QCoro::sleepFor(800ms);
        if (sheet)
            saveScreenshot(windowWithSheet(window, sheet), folder + QStringLiteral("/11-photo-sheet.png"));
        if (sheet)
            sheet->viewer()->infoPanel()->beginRename();
        co_await QCoro::sleepFor(300ms);
        if (sheet) {
            saveScreenshot(windowWithSheet(window, sheet), folder + QStringLiteral("/12-photo-rename.png"));
            // The editor is closed without submitting a name, then the same sheet is switched from
            // the folder's photos to the library's items.
            sheet->viewer()->infoPanel()->cancelRename();
            sheet->viewer()->setIdentifiers(items);
        }
        co_await QCoro::sleepFor(800ms);
        if (sheet && !items.isEmpty())
            saveScreenshot(windowWithSheet(window, sheet), folder + QStringLiteral("/13-photo-library-item.png"));
        if (sheet)
            sheet->reject();
    }

    const ScreenshotScene scene{window, content, folder, sourceFolder};
    QCoro::Task<> duplicates = photographDuplicates(scene);
    // Awaited one after another, since each tour changes the selected tab of the same window; the
    // library tour also moves the source folder away and back.
    co_await duplicates;
    QCoro::Task<> library = photographLibrary(scene);
    co_await library;
    QCoro::Task<> similar = photographSimilarFaces(scene);
    co_await similar;
    QApplication::quit();
}

} // namespace

void ScreenshotRunner::start(TrelvaneApplication& app, const QString& folder)
{
    QDir().mkpath(folder);
    if (!app.window())
        return;
    // Returns at the first wait inside run(); dropping the task does not stop it. With the
    // variable unset, the source is an empty string and no folder is added.
    run(app, folder, qEnvironmentVariable("TRELVANE_SCREENSHOT_SOURCE"));
}
