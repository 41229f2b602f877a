// Opens the photo viewer on the offscreen platform over generated 24-megapixel JPEGs (and
// HEIC files when this machine can encode them) and prints one JSON line:
//   cold_open_ms   viewer made to first picture drawn, for a JPEG photo never loaded before
//   decode_ms      the bare scaled decode of such a photo, as the viewer asks for it (on the
//                  decoding pool, awaited here with the event loop sleeping), for comparison
//   overhead_ms    the median of each round's cold open - bare decode (goal: under 10)
//   heic_cold_open_ms, heic_decode_ms, heic_overhead_ms
//                  the same for a 24-megapixel HEIC photo (null where none can be written)
//                  The two kinds are reported apart: a JPEG decodes scaled in a few hundred
//                  milliseconds, so the viewer's own cost shows against it; a HEIC decodes
//                  whole in seconds, where the noise of one decode on a shared machine alone
//                  exceeds the goal, and the figure says how the slow case fares.
//                  (each the median of 60 rounds for JPEG and 4 for HEIC, one bare decode and
//                  one new viewer on never-loaded photos each; the first round's figures are
//                  given too; one round's difference moves by tens of milliseconds with the
//                  machine's other work, so the JPEG takes enough rounds for a steady median)
//   strip_own_ms, heic_strip_own_ms
//                  after such a cold open, from the picture drawn to the strip's cell for the
//                  same photo showing its small picture (the median of the rounds)
//   warm_step_ms   a step to a photo still in the cache, to its picture drawn (goal: under 2),
//                  the median of a run of such steps
//   last_photo_ms  after holding the arrow key through 1,000 photos at 30 steps a second,
//                  from the last step to its picture (goal: within 2 x cold_open_ms)
//   stale_results_applied  pictures shown for a photo that was no longer current (goal: 0)
//   peak_rss_mb    the process's peak resident memory (goal: under 700)
// Each round is printed on stderr as it ends.
#include "BenchSize.h"
#include "HeadlessRun.h"
#include "ScreenBench.h"
#include "engine/FullLibraryScanViewModel.h"
#include "platform/settings/Settings.h"
#include "services/images/ImageCache.h"
#include "services/images/ImageLoadLimiter.h"
#include "services/images/ImageSourceService.h"
#include "ui/ScreenEnvironment.h"
#include "viewer/PhotoViewerView.h"
#include "viewer/ViewerPictureArea.h"
#include "viewer/ViewerThumbnailStrip.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <malloc.h>

#include <libheif/heif.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

const int distinctFiles = benchSize(8, 3);
const int listLength = benchSize(1000, 10);
constexpr int stepsPerSecond = 30;
const int jpegRounds = benchSize(60, 2);
const int heicRounds = benchSize(4, 1);
const int warmSteps = benchSize(21, 3);
const int pictureWidth = benchSize(6000, 600);
const int pictureHeight = benchSize(4000, 400);
const int pictureLines = benchSize(4000, 100);

double peakResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// A 6000 x 4000 picture with detail everywhere, so the encoder cannot make it trivially small.
QImage photoPixels(int seed)
{
    QImage image(pictureWidth, pictureHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, pictureWidth, pictureHeight);
    gradient.setColorAt(0, QColor::fromHsv((seed * 40) % 360, 180, 220));
    gradient.setColorAt(1, QColor::fromHsv((seed * 40 + 150) % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(seed);
    for (int i = 0; i < pictureLines; ++i) {
        painter.setPen(QPen(QColor::fromRgb(random.generate()), 1 + random.bounded(12)));
        painter.drawLine(random.bounded(pictureWidth), random.bounded(pictureHeight), random.bounded(pictureWidth),
                         random.bounded(pictureHeight));
    }
    return image;
}

bool writeHeic(const QString& path, const QImage& source)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return false;
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
            == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgb.height(); ++y)
            memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        heif_encoder_set_lossy_quality(encoder, 70);
        ok = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok
            && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

// Runs the event loop until `done` holds, sleeping between events as the application's own
// loop does; false when the time ran out first. HeadlessRun's waitFor() polls instead, which
// keeps a core busy: on a loaded machine that core is taken from the multi-threaded decoders
// the viewer's figures include and the bare decode's do not.
bool waitIdle(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    // Wakes the loop now and then, so the time limit is checked even when nothing happens.
    QTimer tick;
    tick.start(10);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A decode's buffers are tens of megabytes (a HEIC one's hundreds), and where they come from
// decides much of its time: pages the process touched and freed before cost nothing, fresh
// ones a page fault each (about 8-10 us on a virtual machine). The bare decode once ran on
// this thread, whose allocator held plenty of freed memory from making the files and from
// the previous round's decode, while the viewer's runs on a worker and its pictures stay in
// the cache: the same JPEG decode took 50-60 ms longer on the worker, with 5,900 more page
// faults (a HEIC one 16,000 more), and as long once both started from a trimmed allocator.
// So the bare decode is the viewer's own request on the same pool, and both start with the
// freed pages given back: the overhead is the viewer's own.
void startColdFromTheAllocator()
{
    malloc_trim(0);
}

QCoro::Task<> decodeInto(QString path, std::optional<QImage>* result, bool* finished)
{
    auto decoding = ImageSourceService::decodeOffMain(path, 2000);
    *result = co_await decoding;
    *finished = true;
}

// The decode the viewer asks for, on the same pool, without the viewer.
std::optional<QImage> bareDecode(const QString& path)
{
    std::optional<QImage> result;
    bool finished = false;
    decodeInto(path, &result, &finished);
    if (!waitIdle([&] { return finished; }))
        return std::nullopt;
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    for (const char* sub : {"config", "data", "cache", "runtime"})
        QDir(home.path()).mkpath(sub);
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A few distinct files; the list of 1,000 is made of links to them, so every photo
    // has its own identifier (and cache entry) and each first look is a real decode.
    const QString folder = home.path() + "/photos";
    QDir().mkpath(folder);
    QStringList originals;
    for (int i = 0; i < distinctFiles; ++i) {
        const QImage pixels = photoPixels(i);
        const QString heic = QStringLiteral("%1/original-%2.heic").arg(folder).arg(i);
        if ((i == 1 || i == 5) && writeHeic(heic, pixels)) {
            originals << heic;
            continue;
        }
        const QString jpeg = QStringLiteral("%1/original-%2.jpg").arg(folder).arg(i);
        QImageWriter writer(jpeg);
        writer.setQuality(90);
        if (!writer.write(pixels)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(jpeg));
            return 1;
        }
        originals << jpeg;
    }
    int linked = 0;
    auto linkTo = [&](const QString& original) -> std::optional<QString> {
        const QString link = QStringLiteral("%1/photo-%2.%3").arg(folder).arg(linked++, 4, 10, QLatin1Char('0')).arg(QFileInfo(original).suffix());
        if (!QFile::link(original, link)) {
            std::fprintf(stderr, "cannot link %s\n", qPrintable(link));
            return std::nullopt;
        }
        return QStringLiteral("file:") + link;
    };
    QStringList identifiers;
    for (int i = 0; i < listLength; ++i) {
        const auto identifier = linkTo(originals[i % originals.size()]);
        if (!identifier)
            return 1;
        identifiers << *identifier;
    }
    // The photos past the list, for the cold opens: per round one for the bare decode and one
    // for the viewer, links to the last original (a JPEG) or to the second (a HEIC file where
    // this machine can write one).
    const bool haveHeic = originals[1].endsWith(QLatin1String(".heic"));
    auto coldPairs = [&](const QString& original, int rounds) {
        QList<std::pair<QString, QString>> pairs;
        for (int round = 0; round < rounds; ++round) {
            const auto bare = linkTo(original);
            const auto cold = linkTo(original);
            if (bare && cold)
                pairs.append({bare->mid(5), *cold});
        }
        return pairs;
    };
    const auto jpegPairs = coldPairs(originals.last(), jpegRounds);
    const auto heicPairs = haveHeic ? coldPairs(originals[1], heicRounds) : QList<std::pair<QString, QString>>();
    if (jpegPairs.size() != jpegRounds || (haveHeic && heicPairs.size() != heicRounds))
        return 1;

    // Peak memory counts from here: making the files (and the HEIC encoder) is not the viewer's.
    std::ofstream("/proc/self/clear_refs") << "5";

    QWidget window;
    window.resize(1000, 560);
    auto settings = std::make_shared<Settings>();
    FullLibraryScanViewModel::Collaborators collaborators;
    collaborators.settings = settings;
    FullLibraryScanViewModel engine(collaborators);
    BenchDesktop desktop(&window);
    const ScreenEnvironment environment = desktop.environment(engine, *settings);

    int staleApplied = 0;
    PhotoViewerView* viewer = nullptr;
    auto watch = [&](PhotoViewerView* view) {
        QObject::connect(view, &PhotoViewerView::pictureApplied, view, [&, view](const QString& id, bool) {
            if (id != view->current())
                ++staleApplied;
        });
    };

    // Each round: the bare decode of a file nothing has read yet through this process's cache,
    // and a new viewer on another such file of the same kind, both links to one original, in
    // turns first one, then the other, so neither gains from its place in the round. Each
    // waits for the last viewer's thumbnail loads to end, so neither shares the machine with
    // them, and starts from a trimmed allocator (see startColdFromTheAllocator()).
    QElapsedTimer timer;
    window.show();
    auto retireViewer = [&] {
        if (!viewer)
            return;
        delete viewer;
        viewer = nullptr;
        waitIdle([] { return ImageLoadLimiter::shared().available() == ImageLoadLimiter::defaultSlots; });
    };
    auto timeBareDecode = [&](const QString& file) -> std::optional<double> {
        retireViewer();
        startColdFromTheAllocator();
        timer.start();
        if (!bareDecode(file))
            return std::nullopt;
        return timer.nsecsElapsed() / 1e6;
    };
    auto timeColdOpen = [&](const QString& photo) -> std::optional<double> {
        retireViewer();
        startColdFromTheAllocator();
        timer.start();
        viewer = new PhotoViewerView(environment, identifiers, photo, {}, {}, &window);
        watch(viewer);
        viewer->resize(window.size());
        viewer->show();
        const bool opened = waitIdle([&] { return viewer->pictureArea()->image().has_value(); });
        viewer->pictureArea()->repaint();
        if (!opened)
            return std::nullopt;
        return timer.nsecsElapsed() / 1e6;
    };
    // From the cold open's picture drawn to the strip's cell of the same photo showing its own.
    auto timeOwnStripCell = [&](const QString& photo) -> std::optional<double> {
        QElapsedTimer sinceOpen;
        sinceOpen.start();
        auto cellShows = [&] {
            for (const ViewerThumbnail* cell : viewer->strip()->cells())
                if (cell->identifier() == photo)
                    return cell->hasImage();
            return false;
        };
        if (!waitIdle(cellShows))
            return std::nullopt;
        return sinceOpen.nsecsElapsed() / 1e6;
    };
    struct ColdFigures {
        std::vector<double> opens, decodes, overheads, ownStripCells;
    };
    auto coldRound = [&](const QString& bareFile, const QString& coldPhoto, ColdFigures& figures, const char* kind) {
        const bool viewerFirst = figures.opens.size() % 2 == 1;
        std::optional<double> open, decode, ownStripCell;
        if (viewerFirst) {
            open = timeColdOpen(coldPhoto);
            ownStripCell = open ? timeOwnStripCell(coldPhoto) : std::nullopt;
        }
        decode = timeBareDecode(bareFile);
        if (!viewerFirst) {
            open = timeColdOpen(coldPhoto);
            ownStripCell = open ? timeOwnStripCell(coldPhoto) : std::nullopt;
        }
        if (!open || !decode || !ownStripCell)
            return false;
        figures.ownStripCells.push_back(*ownStripCell);
        figures.opens.push_back(*open);
        figures.decodes.push_back(*decode);
        figures.overheads.push_back(*open - *decode);
        std::fprintf(stderr, "%s round %zu: cold open %.2f ms, bare decode %.2f ms, own strip cell %.2f ms\n", kind,
                     figures.opens.size(), *open, *decode, *ownStripCell);
        return true;
    };
    ColdFigures jpeg, heic;
    for (const auto& [bareFile, coldPhoto] : jpegPairs)
        if (!coldRound(bareFile, coldPhoto, jpeg, "jpeg"))
            return 1;
    for (const auto& [bareFile, coldPhoto] : heicPairs)
        if (!coldRound(bareFile, coldPhoto, heic, "heic"))
            return 1;

    if (!viewer) {
        viewer = new PhotoViewerView(environment, identifiers, identifiers[0], {}, {}, &window);
        watch(viewer);
        viewer->resize(window.size());
        viewer->show();
    }
    // Warm step: photos 0 and 1 are loaded once, then stepping between them is served by the cache.
    viewer->showPhoto(identifiers[0]);
    waitIdle([&] { return viewer->pictureArea()->image().has_value(); });
    viewer->showNext();
    waitIdle([&] { return viewer->pictureArea()->image().has_value(); });
    std::vector<double> warmStepTimes;
    for (int step = 0; step < warmSteps; ++step) {
        // Back and forth, with the event loop run in between as it would between key presses.
        waitIdle([&] { return !viewer->pictureArea()->isLoading(); });
        QCoreApplication::processEvents();
        timer.restart();
        step % 2 == 0 ? viewer->showPrevious() : viewer->showNext();
        waitIdle([&] { return viewer->pictureArea()->image().has_value(); });
        viewer->pictureArea()->repaint();
        warmStepTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double warmStepMs = median(warmStepTimes);

    // Hold the arrow key: one step every 1/30 s to the end of the list.
    QTimer stepper;
    stepper.setInterval(1000 / stepsPerSecond);
    QElapsedTimer sinceLastStep;
    QObject::connect(&stepper, &QTimer::timeout, viewer, [&] {
        viewer->showNext();
        sinceLastStep.restart();
        if (!viewer->state().hasNext())
            stepper.stop();
    });
    stepper.start();
    waitIdle([&] { return !stepper.isActive(); }, 120000);
    const bool shown = waitIdle([&] { return viewer->pictureArea()->image().has_value(); });
    viewer->pictureArea()->repaint();
    const double lastPhotoMs = sinceLastStep.nsecsElapsed() / 1e6;

    const QString heicFigures = heic.opens.empty()
        ? QStringLiteral("\"heic_cold_open_ms\":null,\"heic_decode_ms\":null,\"heic_overhead_ms\":null,"
                         "\"heic_strip_own_ms\":null")
        : QStringLiteral("\"heic_cold_open_ms\":%1,\"heic_decode_ms\":%2,\"heic_overhead_ms\":%3,"
                         "\"heic_first_cold_open_ms\":%4,\"heic_first_decode_ms\":%5,\"heic_strip_own_ms\":%6")
              .arg(median(heic.opens), 0, 'f', 2)
              .arg(median(heic.decodes), 0, 'f', 2)
              .arg(median(heic.overheads), 0, 'f', 2)
              .arg(heic.opens.front(), 0, 'f', 2)
              .arg(heic.decodes.front(), 0, 'f', 2)
              .arg(median(heic.ownStripCells), 0, 'f', 2);
    std::printf("{\"cold_open_ms\":%.2f,\"decode_ms\":%.2f,\"overhead_ms\":%.2f,\"first_cold_open_ms\":%.2f,"
                "\"first_decode_ms\":%.2f,\"strip_own_ms\":%.2f,%s,\"warm_step_ms\":%.3f,\"first_warm_step_ms\":%.3f,"
                "\"last_photo_ms\":%.2f,\"stale_results_applied\":%d,\"peak_rss_mb\":%.1f}\n",
                median(jpeg.opens), median(jpeg.decodes), median(jpeg.overheads), jpeg.opens.front(),
                jpeg.decodes.front(), median(jpeg.ownStripCells), qPrintable(heicFigures), warmStepMs, warmStepTimes.front(),
                shown ? lastPhotoMs : -1.0, staleApplied, peakResidentMegabytes());
    delete viewer;
    return shown ? 0 : 1;
}
