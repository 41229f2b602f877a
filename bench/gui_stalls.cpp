// The whole window on the offscreen platform over a throw-away home holding 100,000 photos
// (a photo library of 20,000 and a folder source of 80,000, about 250,000 faces of 5,000 people
// stored as a finished scan leaves them) and 500 new face photos that a real scan analyses.
// A watchdog on the GUI thread measures how late the event loop comes back while the user
// goes through the phases below, and prints one JSON line per phase:
//   {"phase", "longest_stall_ms" (goal: under 50), "p99_stall_ms" (goal: under 16), "seconds"}
// Phases: startup, library_listing, scan, scan_end, rename_person, merge_people,
// delete_person_with_1000_photos, duplicates_removal_1000, dashboard_open, library_scroll,
// viewer_open_and_step, reset. Each phase ends with a quiet second, so work that its action
// leaves for later turns of the event loop counts too. On stderr: setup and the load average.
#include "BenchSize.h"
#include "BenchTiming.h"
#include "StallHome.h"
#include "StallWatchdog.h"
#include "app/TrelvaneApplication.h"
#include "app/shell/ContentView.h"
#include "app/shell/MainWindow.h"
#include "dashboard/settings/SettingsActions.h"
#include "library/LibraryView.h"
#include "library/duplicates/DuplicatesView.h"
#include "people/PeopleGridView.h"
#include "platform/desktop/Presenter.h"
#include "ui/widgets/TileGridView.h"
#include "viewer/PhotoDetailSheet.h"
#include "viewer/PhotoViewerView.h"

#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace std::chrono_literals;

namespace {

const std::chrono::milliseconds quietTail = benchSize(1000ms, 100ms);
const int scrollFrames = benchSize(300, 20);
constexpr int scrollStepPixels = 120;
const int viewerSteps = benchSize(24, 3);

// Answers every confirmation with its destructive button, as a user who goes ahead.
class ConfirmingPresenter : public Presenter {
public:
    QCoro::Task<int> present(AlertRequest request) override
    {
        co_return request.destructiveButton >= 0 ? request.destructiveButton : request.defaultButton;
    }
};

// Lets the event loop run until `done` holds, looking every few milliseconds.
QCoro::Task<bool> until(std::function<bool()> done, int timeoutMs = 120'000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > timeoutMs)
            co_return false;
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

// A connection that ends with the scope holding it. A phase's counters live in its coroutine
// frame, which is freed when the phase ends, while the engine and its signals go on.
class ScopedConnection {
public:
    explicit ScopedConnection(QMetaObject::Connection connection) : m_connection(std::move(connection)) {}
    ~ScopedConnection() { QObject::disconnect(m_connection); }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

private:
    QMetaObject::Connection m_connection;
};

QCoro::Task<> quietly(std::chrono::milliseconds length)
{
    co_await QCoro::sleepFor(length);
}

struct Run {
    TrelvaneApplication* app = nullptr;
    StallWatchdog watchdog;
    std::shared_ptr<ConfirmingPresenter> presenter;
    StallHome::Made made;
    bool failed = false;

    ContentView& content() const { return *app->window()->content(); }
    FullLibraryScanViewModel& engine() const { return content().engine(); }
    template <typename T>
    T* screen() const
    {
        QWidget* current = content().currentScreen();
        if (auto* self = qobject_cast<T*>(current))
            return self;
        return current ? current->findChild<T*>() : nullptr;
    }
    void fail(const char* what)
    {
        std::fprintf(stderr, "failed: %s\n", what);
        failed = true;
    }
    std::optional<PersonRecord> personNamed(const QString& name) const
    {
        for (const PersonRecord& person : engine().people())
            if (person.name == name)
                return person;
        return std::nullopt;
    }
};

QCoro::Task<> scanPhases(Run& run)
{
    FullLibraryScanViewModel& engine = run.engine();
    int summaries = 0;
    const ScopedConnection counting(
        QObject::connect(&engine, &FullLibraryScanViewModel::duplicateSummaryChanged, [&summaries] { ++summaries; }));

    // The user opens People and starts a scan; the first listing of the library follows.
    run.watchdog.begin("library_listing");
    run.content().setSelection(AppTab::people);
    engine.startScan();
    if (!co_await until([&] { return engine.totalToScan() > 0 || !engine.isScanning(); }))
        run.fail("the listing did not end");
    run.watchdog.end();
    std::fprintf(stderr, "the scan found %d new photos\n", engine.totalToScan());

    run.watchdog.begin("scan");
    if (!co_await until([&] { return engine.scannedCount() >= engine.totalToScan() || !engine.isScanning(); }, 600'000))
        run.fail("the scan did not end");
    run.watchdog.end();

    run.watchdog.begin("scan_end");
    const int summariesBefore = summaries;
    if (!co_await until([&] { return !engine.isScanning() && summaries > summariesBefore; }))
        run.fail("the scan's grouping did not end");
    co_await quietly(quietTail);
    run.watchdog.end();
    std::fprintf(stderr, "%s\n", qPrintable(engine.statusText()));
}

QCoro::Task<> peoplePhases(Run& run)
{
    FullLibraryScanViewModel& engine = run.engine();
    const QList<PersonRecord> people = engine.people();
    if (people.size() < 3) {
        run.fail("too few people");
        co_return;
    }
    run.watchdog.begin("rename_person");
    engine.renamePerson(people[2].id, QStringLiteral("Renamed Friend"));
    co_await quietly(quietTail);
    run.watchdog.end();

    run.watchdog.begin("merge_people");
    engine.mergePerson(people[3], people[4]);
    co_await quietly(quietTail);
    run.watchdog.end();

    const std::optional<PersonRecord> doomed = run.personNamed(run.made.doomedPerson);
    auto* grid = run.screen<PeopleGridView>();
    if (!doomed || !grid) {
        run.fail("no person to delete");
        co_return;
    }
    run.watchdog.begin("delete_person_with_1000_photos");
    grid->requestGroupDelete(*doomed);
    if (!co_await until([&] { return !run.personNamed(run.made.doomedPerson) && !engine.isDeletingGroup(); }))
        run.fail("the person was not deleted");
    co_await quietly(quietTail);
    run.watchdog.end();
}

QCoro::Task<> duplicatesPhase(Run& run)
{
    FullLibraryScanViewModel& engine = run.engine();
    run.watchdog.begin("duplicates_removal_1000");
    run.content().setSelection(AppTab::duplicates);
    DuplicatesView* view = nullptr;
    if (!co_await until([&] { return (view = run.screen<DuplicatesView>()) && view->markedIdentifiers().size() >= StallHome::duplicateCopies; }, 30'000)) {
        run.fail("the duplicates were not marked");
        run.watchdog.end();
        co_return;
    }
    const qsizetype before = engine.scanData().assetInfo.size();
    const qsizetype marked = view->markedIdentifiers().size();
    view->removeMarkedTapped();
    if (!co_await until([&] { return engine.scanData().assetInfo.size() < before && !view->isRemoving(); }))
        run.fail("the removal did not end");
    co_await quietly(quietTail);
    run.watchdog.end();
    std::fprintf(stderr, "duplicates: %lld marked, %lld removed\n", qlonglong(marked),
                 qlonglong(before - engine.scanData().assetInfo.size()));
}

QCoro::Task<> browsingPhases(Run& run)
{
    run.watchdog.begin("dashboard_open");
    run.content().setSelection(AppTab::dashboard);
    co_await quietly(quietTail);
    run.watchdog.end();

    // The Library on the folder source, then a brisk scroll at 60 frames a second.
    run.watchdog.begin("library_scroll");
    run.content().setSelection(AppTab::library);
    LibraryView* library = run.screen<LibraryView>();
    if (!library) {
        run.fail("no Library screen");
        run.watchdog.end();
        co_return;
    }
    library->selectSource(StallHome::folderName);
    co_await quietly(300ms);
    QScrollBar* bar = library->grid()->verticalScrollBar();
    for (int frame = 0; frame < scrollFrames && bar->value() < bar->maximum(); ++frame) {
        bar->setValue(std::min(bar->value() + scrollStepPixels, bar->maximum()));
        co_await QCoro::sleepFor(16ms);
    }
    co_await quietly(quietTail);
    run.watchdog.end();

    // The viewer over the newest photos, 24-megapixel ones first, stepped ten times a second.
    QStringList siblings = run.made.folderIdentifiers.mid(0, 40);
    run.watchdog.begin("viewer_open_and_step");
    QPointer<PhotoDetailSheet> sheet =
        new PhotoDetailSheet(run.content().screenEnvironment(), siblings.first(), siblings, run.app->window());
    sheet->open();
    int applied = 0;
    const ScopedConnection counting(QObject::connect(
        sheet->viewer(), &PhotoViewerView::pictureApplied,
        [&applied](const QString&, bool loaded) { applied += loaded ? 1 : 0; }));
    for (int step = 0; step < viewerSteps && sheet; ++step) {
        co_await QCoro::sleepFor(100ms);
        if (sheet)
            sheet->viewer()->showNext();
    }
    co_await quietly(quietTail);
    if (sheet)
        sheet->reject();
    co_await quietly(300ms);
    run.watchdog.end();
    std::fprintf(stderr, "viewer: %d pictures shown over %d steps\n", applied, viewerSteps);
}

QCoro::Task<> resetPhase(Run& run)
{
    run.watchdog.begin("reset");
    run.content().setSelection(AppTab::settings);
    co_await quietly(300ms);
    QCoro::Task<bool> resetting = SettingsActions::confirmResetAllData(*run.presenter, run.engine());
    if (!co_await resetting)
        run.fail("the reset was declined");
    co_await quietly(quietTail);
    run.watchdog.end();
}

QCoro::Task<> drive(Run& run, TrelvaneApplication& app)
{
    // Start-up: the window built over the stored library and shown, its first screen drawn.
    run.watchdog.begin("startup");
    if (app.start() != TrelvaneApplication::StartResult::started) {
        run.fail("the window did not start");
        co_return;
    }
    run.app = &app;
    if (!co_await until([&] { return app.window()->isVisible() && run.content().isReady(); }))
        run.fail("the window did not get ready");
    co_await quietly(quietTail);
    run.watchdog.end();
    std::fprintf(stderr, "the engine holds %lld photos, %lld faces, %lld people shown\n",
                 qlonglong(run.engine().scanData().assetInfo.size()), qlonglong(run.engine().scanData().faces.size()),
                 qlonglong(run.engine().people().size()));

    co_await scanPhases(run);
    co_await peoplePhases(run);
    co_await duplicatesPhase(run);
    co_await browsingPhases(run);
    co_await resetPhase(run);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/trelvane-stalls-XXXXXX"));
    if (!home.isValid())
        return 2;
    for (const char* sub : {"config", "data", "cache", "volumes"})
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    const StallHome::Layout layout{home.path(), home.path() + QStringLiteral("/Pictures/Photos Library.photoslibrary"),
                                   home.path() + u'/' + StallHome::folderName, home.path() + QStringLiteral("/settings.conf"),
                                   home.path() + QStringLiteral("/data/Trelvane/scan-data.json")};
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    // The Trash that deletions fill is the one below here, thrown away with the rest.
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("TRELVANE_PHOTO_LIBRARY", layout.library.toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Trelvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Trelvane"));
    TrelvaneApplication::applyLook(qapp);

    const QString faces = QStringLiteral(TRELVANE_SHARED_FACES "/lfw10");
    if (!QFileInfo(faces).isDir())
        return benchSkipped(qPrintable(QStringLiteral("no shared face photos at %1").arg(faces)));
    QElapsedTimer setup;
    setup.start();
    const auto made = StallHome::fill(layout, faces);
    if (!made) {
        std::fprintf(stderr, "cannot fill the home at %s\n", qPrintable(home.path()));
        return 1;
    }
    std::fprintf(stderr, "setup: files and scan data written in %.1f s\n", double(setup.elapsed()) / 1000.0);

    Run run;
    run.made = *made;
    run.presenter = std::make_shared<ConfirmingPresenter>();
    TrelvaneApplication::Options options;
    options.dataFolder = home.path() + QStringLiteral("/data/Trelvane");
    options.engine.settings = std::make_shared<Settings>(layout.settingsFile);
    options.engine.presenter = run.presenter;
    options.engine.scanDataFile = layout.scanDataFile;
    options.engine.volumesRoot = home.path() + QStringLiteral("/volumes");
    TrelvaneApplication app(options);

    QTimer::singleShot(0, &qapp, [&] {
        [](Run& run, TrelvaneApplication& app) -> QCoro::Task<> {
            co_await drive(run, app);
            QCoreApplication::exit(run.failed ? 1 : 0);
        }(run, app);
    });
    const int status = qapp.exec();
    double load[3] = {};
    getloadavg(load, 3);
    std::fprintf(stderr, "load %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return status;
}
