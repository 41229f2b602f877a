// Opens the Library screen on the offscreen platform over one folder source of 100,000 small
// JPEGs in 150 months, as the window does on a tab switch, and prints one JSON line:
//   first_paint_ms   screen made to its first month headers painted (goal: under 300)
//   first_screen_ms  screen made to every visible thumbnail decoded and painted (goal: under 500)
//   frame_ms_p95     a brisk scripted scroll to the end, 120 pixels a frame at 60 a second, each from
//                    its due time to painted, so work that makes a frame late counts (goal: under 16)
//   rss_growth_mb    resident memory after scrolling everything and loading the last screen,
//                    less before the tab switch (goal: under 350, bounded by the image cache)
// The screen shows each month collapsed, as a new screen does, so the scroll passes 1,800
// thumbnails: more than the image cache keeps. On stderr: the frames' median, their CPU time
// on the GUI thread, and the load average.
#include "BenchSize.h"
#include "BenchTiming.h"
#include "HeadlessRun.h"
#include "ScreenBench.h"
#include "engine/FullLibraryScanViewModel.h"
#include "library/LibraryHeaders.h"
#include "library/LibraryThumbnail.h"
#include "library/LibraryView.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "services/storage/PersistenceStore.h"
#include "services/storage/ScanSourceStore.h"
#include "ui/ScreenEnvironment.h"
#include "ui/widgets/TileGridView.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageWriter>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int photoCount = benchSize(100'000, 300);
const int monthCount = benchSize(150, 10);
const int distinctPictures = benchSize(64, 4);
constexpr int scrollStepPixels = 120;
constexpr double framePeriodMs = 1000.0 / 60.0;
const QString sourceName = QStringLiteral("Camera Roll");

// A 320 x 240 picture, larger than a thumbnail so every tile is a real scaled decode.
QByteArray jpegPicture(int seed)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 150, 230));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((seed * 37 + 140) % 360, 200, 90));
    painter.drawRect(0, 150, 320, 90);
    painter.setBrush(QColor::fromHsv((seed * 53) % 360, 200, 170));
    painter.drawEllipse(90 + seed % 40, 40, 140, 170);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    return writer.write(image) ? bytes : QByteArray();
}

// The photos on disk: a few encoded pictures, and every photo a hard link to one of them, so
// each has a path (and cache entry) of its own and each first look is a real decode, while
// writing 100,000 files stays quick.
QStringList writePhotos(const QString& folder)
{
    QStringList pictures;
    for (int i = 0; i < distinctPictures; ++i) {
        const QString path = QStringLiteral("%1/.picture-%2.jpg").arg(folder).arg(i);
        QFile file(path);
        const QByteArray bytes = jpegPicture(i);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        pictures << path;
    }
    QStringList paths;
    paths.reserve(photoCount);
    for (int i = 0; i < photoCount; ++i) {
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 6, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(pictures[i % distinctPictures]).constData(), QFile::encodeName(path).constData()) != 0)
            return {};
        paths << path;
    }
    return paths;
}

// Scan data as a finished scan leaves it, stored directly: photo i lies in month i % 150,
// counted back from June 2026, on a day and hour spread over the month.
void storeScanData(Settings& settings, const QString& scanDataFile, const QString& folder, const QStringList& paths)
{
    LibraryScanData data;
    data.scannedAssetIDs.reserve(paths.size());
    data.assetInfo.reserve(paths.size());
    const QDate newest(2026, 6, 1);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString id = QStringLiteral("file:") + paths[i];
        const QDate day = newest.addMonths(-int(i % monthCount)).addDays(int(i / monthCount) % 28);
        ScannedAssetInfo info;
        info.sourceLabel = sourceName;
        info.captureDate = Date::fromDateTime(QDateTime(day, QTime(int(i / monthCount) % 24, int(i % 60))));
        info.pixelWidth = 320;
        info.pixelHeight = 240;
        info.pixelCount = 320 * 240;
        data.scannedAssetIDs.insert(id);
        data.assetInfo.insert(id, info);
    }
    PersistenceStore(settings, scanDataFile).save(data);
    FolderSource source;
    source.id = QUuid::createUuid();
    source.name = sourceName;
    source.bookmarkData = folder.toUtf8();
    ScanSourceStore(settings, QString::fromLatin1(SettingsKeys::folderSources)).save({source});
}


// Whether every tile on screen shows its decoded picture.
bool visibleTilesLoaded(const TileGridView& grid)
{
    const QList<TileIndex> visible = grid.visibleItems();
    if (visible.isEmpty())
        return false;
    return std::all_of(visible.cbegin(), visible.cend(), [&grid](TileIndex index) {
        const auto* tile = qobject_cast<const LibraryThumbnail*>(grid.cellFor(index));
        return tile && tile->hasImage();
    });
}

// Notes when a month header is first painted.
class HeaderPaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<MonthHeader*>(watched))
            painted = true;
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char* sub : {"config", "data", "cache", "photo library", "Camera Roll"})
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("TRELVANE_PHOTO_LIBRARY", (home.path() + "/photo library").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString folder = home.path() + u'/' + sourceName;
    QElapsedTimer setup;
    setup.start();
    const QStringList paths = writePhotos(folder);
    if (paths.size() != photoCount) {
        std::fprintf(stderr, "cannot write the photos in %s\n", qPrintable(folder));
        return 1;
    }
    const double writeSeconds = setup.elapsed() / 1000.0;
    auto settings = std::make_shared<Settings>(home.filePath(QStringLiteral("settings.conf")));
    const QString scanDataFile = home.filePath(QStringLiteral("scan-data.json"));
    storeScanData(*settings, scanDataFile, folder, paths);

    QWidget window;
    window.resize(860, 600);
    FullLibraryScanViewModel::Collaborators collaborators;
    collaborators.settings = settings;
    collaborators.scanDataFile = scanDataFile;
    collaborators.volumesRoot = home.filePath(QStringLiteral("volumes"));
    FullLibraryScanViewModel engine(collaborators);
    BenchDesktop desktop(&window);
    const ScreenEnvironment environment = desktop.environment(engine, *settings);
    if (engine.photoCount(sourceName) != photoCount) {
        std::fprintf(stderr, "the engine holds %d photos of %d\n", engine.photoCount(sourceName), photoCount);
        return 1;
    }
    window.show();
    waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    std::fprintf(stderr, "setup: %d files written in %.1f s\n", photoCount, writeSeconds);

    // The tab switch: the window makes a new screen in its content area and shows it.
    HeaderPaintWatch watch;
    app.installEventFilter(&watch);
    const double rssBefore = residentMegabytes();
    QElapsedTimer timer;
    timer.start();
    auto* screen = new LibraryView(environment, LibraryView::defaultPreviewCount, &window);
    const double constructedMs = timer.nsecsElapsed() / 1e6;
    screen->resize(window.size());
    screen->show();
    const bool painted = waitFor([&] { return watch.painted; });
    const double firstPaintMs = timer.nsecsElapsed() / 1e6;
    app.removeEventFilter(&watch);
    TileGridView& grid = *screen->grid();
    const bool loaded = waitFor([&] { return visibleTilesLoaded(grid); });
    QApplication::processEvents(); // paints what the last image brought
    const double firstScreenMs = timer.nsecsElapsed() / 1e6;
    if (!painted || !loaded) {
        std::fprintf(stderr, "the first screen did not appear (headers %d, thumbnails %d)\n", painted, loaded);
        return 1;
    }

    // The scroll: a frame is due every 1/60 s; each moves the view on and is painted, and
    // between frames the loop delivers decoded thumbnails as it would.
    QScrollBar* bar = grid.verticalScrollBar();
    std::vector<double> frames;
    std::vector<double> cpuFrames;
    QElapsedTimer clock;
    clock.start();
    double due = 0;
    for (int value = 0; value < bar->maximum();) {
        value = std::min(value + scrollStepPixels, bar->maximum());
        const double nowMs = clock.nsecsElapsed() / 1e6;
        if (nowMs < due) {
            QEventLoop idle;
            QTimer::singleShot(int(std::ceil(due - nowMs)), Qt::PreciseTimer, &idle, &QEventLoop::quit);
            idle.exec();
        }
        const double cpuStart = threadCpuMilliseconds();
        bar->setValue(value);
        grid.viewport()->repaint();
        QApplication::processEvents();
        const double paintedMs = clock.nsecsElapsed() / 1e6;
        frames.push_back(paintedMs - due);
        cpuFrames.push_back(threadCpuMilliseconds() - cpuStart);
        // A late frame makes the next one due at once, not also late.
        due = std::max(due + framePeriodMs, paintedMs);
    }
    const bool lastLoaded = waitFor([&] { return visibleTilesLoaded(grid); });
    QApplication::processEvents();
    const double rssGrowth = residentMegabytes() - rssBefore;

    std::printf("{\"photos\":%d,\"first_paint_ms\":%.1f,\"first_screen_ms\":%.1f,\"frame_ms_p95\":%.2f,"
                "\"rss_growth_mb\":%.1f}\n",
                engine.photoCount(sourceName), firstPaintMs, firstScreenMs, percentile(frames, 0.95), rssGrowth);
    double load[3] = {};
    getloadavg(load, 3);
    // On a shared machine wall time includes waiting for a core; the GUI thread's own CPU
    // time per frame says what the frame costs.
    std::fprintf(stderr, "screen constructed (sources and months computed) in %.1f ms\n", constructedMs);
    std::fprintf(stderr, "frames: %zu over %d months, p50 %.2f ms, max %.2f ms, cpu p50 %.2f ms, cpu p95 %.2f ms; "
                 "last screen loaded: %s; load %.2f %.2f %.2f\n",
                 frames.size(), int(screen->monthGroups().size()), percentile(frames, 0.5), percentile(frames, 1.0),
                 percentile(cpuFrames, 0.5), percentile(cpuFrames, 0.95), lastLoaded ? "yes" : "no", load[0], load[1],
                 load[2]);
    delete screen;
    return lastLoaded && !frames.empty() ? 0 : 1;
}
