// What the Dashboard costs while it is shown and nothing happens: the screen over an engine
// holding 100,000 photos and 250,000 faces is shown on the offscreen platform, left to settle,
// and then left alone for 10 seconds with its start control breathing. Prints one JSON line:
//   cpu_percent   CPU time of the whole process over the idle seconds, every thread counted,
//                 as a share of one core (goal: at most 1)
//   circle_paints how often the breathing circle was painted meanwhile (it must keep breathing)
// CPU time, not wall time, is the measure, so a busy machine slows the run without raising
// the figure much; the load average is printed on stderr all the same.
// With `--write-home DIR` it only stores the same library in DIR's standard data and settings
// folders, for trying the real window with HOME=DIR.
#include "BenchSize.h"
#include "BenchTiming.h"
#include "DashboardLibrary.h"
#include "HeadlessRun.h"
#include "ScreenBench.h"
#include "dashboard/BreathingCircle.h"
#include "dashboard/DashboardHeader.h"
#include "dashboard/DashboardView.h"
#include "dashboard/StartScanControl.h"
#include "engine/FullLibraryScanViewModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const int photoCount = benchSize(100'000, 500);
const int faceCount = benchSize(250'000, 1'250);
const int personCount = benchSize(5'000, 25);
const int settleMs = benchSize(2000, 300);
const int idleMs = benchSize(10'000, 1'000);

// Counts the paints of one widget and the range of phases they showed.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(BreathingCircle* circle)
        : m_circle(circle)
    {
        circle->installEventFilter(this);
    }

    int paints = 0;
    double lowest = 1;
    double highest = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_circle && event->type() == QEvent::Paint) {
            ++paints;
            lowest = std::min(lowest, double(m_circle->phase()));
            highest = std::max(highest, double(m_circle->phase()));
        }
        return false;
    }

private:
    BreathingCircle* m_circle;
};

void runEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The library where Trelvane looks with HOME=`home`.
int writeHome(int argc, char** argv)
{
    const QString home = QString::fromLocal8Bit(argv[2]);
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    QDir().mkpath(home + "/.local/share/Trelvane");
    QCoreApplication app(argc, argv);
    Settings settings;
    storeDashboardLibrary(settings, home + "/.local/share/Trelvane/scan-data.json", home + "/folders", photoCount,
                          faceCount, personCount);
    settings.sync();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--write-home") == 0)
        return writeHome(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char* sub : {"config", "data", "cache", "photo library"})
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("TRELVANE_PHOTO_LIBRARY", (home.path() + "/photo library").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto settings = std::make_shared<Settings>(home.filePath(QStringLiteral("settings.conf")));
    const QString scanDataFile = home.filePath(QStringLiteral("scan-data.json"));
    storeDashboardLibrary(*settings, scanDataFile, home.filePath(QStringLiteral("folders")), photoCount, faceCount,
                          personCount);
    FullLibraryScanViewModel::Collaborators collaborators;
    collaborators.settings = settings;
    collaborators.scanDataFile = scanDataFile;
    collaborators.volumesRoot = home.filePath(QStringLiteral("volumes"));
    FullLibraryScanViewModel engine(collaborators);

    // The window's detail area beside the sidebar.
    QWidget window;
    window.resize(860, 600);
    BenchDesktop desktop(&window);
    auto* dashboard = new DashboardView(desktop.environment(engine, *settings), &window);
    dashboard->resize(window.size());
    window.show();
    waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    runEventLoop(settleMs);
    if (dashboard->figures().photosIndexed != QString::number(photoCount)) {
        std::fprintf(stderr, "the dashboard shows %s photos of %d\n", qPrintable(dashboard->figures().photosIndexed),
                     photoCount);
        return 1;
    }

    BreathingCircle* circle = dashboard->header()->startControl()->breathingCircle();
    PaintCounter counter(circle);
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEventLoop(idleMs);
    const double cpuSeconds = processCpuSeconds() - cpuBefore;
    const double wallSeconds = wall.nsecsElapsed() / 1e9;

    std::printf("{\"photos\":%s,\"idle_s\":%.1f,\"cpu_percent\":%.2f,\"circle_paints\":%d}\n",
                qPrintable(dashboard->figures().photosIndexed), wallSeconds, 100.0 * cpuSeconds / wallSeconds,
                counter.paints);
    double load[3] = {};
    getloadavg(load, 3);
    std::fprintf(stderr, "cpu %.3f s over %.2f s; circle phases painted %.2f to %.2f; load %.2f %.2f %.2f\n",
                 cpuSeconds, wallSeconds, counter.lowest, counter.highest, load[0], load[1], load[2]);
    // Still breathing: painted several times a second, through a good part of its swing.
    const bool breathing = circle->isBreathing() && counter.paints >= 4 * idleMs / 1000
                           && counter.highest - counter.lowest >= 0.1;
    if (!breathing)
        std::fprintf(stderr, "the start control did not breathe while the dashboard was idle\n");
    delete dashboard;
    return breathing ? 0 : 1;
}
