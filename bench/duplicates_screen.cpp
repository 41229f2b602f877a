// The Duplicates screen over 10,000 groups of 2 to 4 photos and one group of 1,000, all real
// files, on the offscreen platform. Prints one JSON line:
//   open_ms                 the screen made, shown and painted, with the engine's groups and
//                           the thumbnails already cached (goal: under 150)
//   toggle_ms               a click on a tile that marks it by hand, to the window painted
//                           again; the slower of marking and unmarking (goal: under 30)
//   expand_ms               "Show All" on the group of 1,000, to the window painted (goal: under 50)
//   longest_repaint_gap_ms  while 2,000 marked files go to a throw-away Trash, the longest
//                           time between two paints of the progress, from the click on
//                           "Remove" to the screen done with the removal (goal: under 100)
// On stderr: the removal's length, the screen's refresh after it, and the CPU time of each
// figure, which a busy machine does not inflate the way it does wall time.
#include "BenchSize.h"
#include "BenchTiming.h"
#include "HeadlessRun.h"
#include "engine/FullLibraryScanViewModel.h"
#include "engine/PhotoFingerprint.h"
#include "library/duplicates/DuplicateGroupRow.h"
#include "library/duplicates/DuplicatesView.h"
#include "platform/desktop/FreedesktopIntegration.h"
#include "platform/desktop/Presenter.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "services/storage/PersistenceStore.h"
#include "services/storage/ScanSourceStore.h"
#include "ui/ScreenEnvironment.h"
#include "ui/desktop/FileDialogFolderChooser.h"
#include "ui/desktop/FileDialogImageChooser.h"
#include "ui/widgets/RowListView.h"
#include "ui/widgets/TapArea.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int smallGroupCount = benchSize(10'000, 20);
const int bigGroupSize = benchSize(1'000, 12);
// Every copy of the big group, and the second copy of as many small groups as it takes.
const int removedCount = benchSize(2'000, 20);
constexpr auto sourceName = "Photos";

// Answers every confirmation with its destructive button, as a user who clicks "Remove".
class ConfirmingPresenter : public Presenter {
public:
    QCoro::Task<int> present(AlertRequest request) override
    {
        co_return request.destructiveButton >= 0 ? request.destructiveButton : request.defaultButton;
    }
};

// Counts the paints of one widget and keeps their times.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    std::vector<qint64> times; // nanoseconds on `clock`
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && clock.isValid())
            times.push_back(clock.nsecsElapsed());
        return QObject::eventFilter(watched, event);
    }
};

// Wall and GUI-thread CPU milliseconds of `work`.
struct Timed {
    double wallMs = 0;
    double cpuMs = 0;
};
Timed timed(const std::function<void()>& work)
{
    QElapsedTimer wall;
    const double cpu = threadCpuMilliseconds();
    wall.start();
    work();
    return {double(wall.nsecsElapsed()) / 1e6, threadCpuMilliseconds() - cpu};
}

QByteArray smallJpeg(int seed)
{
    QImage image(96, 72, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 140, 210));
    QPainter painter(&image);
    painter.setBrush(QColor::fromHsv(seed * 91 % 360, 200, 120));
    painter.drawEllipse(20, 10, 50, 56);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// A fingerprint far from every other group's: random, with enough bits set to count as a picture.
quint64 groupFingerprint(QRandomGenerator& random)
{
    quint64 value = 0;
    while (std::popcount(value) < 16)
        value = random.generate64();
    return value;
}

// Writes the photos and stores the scan data and the folder source the engine starts from.
int makeLibrary(const QString& folder, Settings& settings)
{
    QDir().mkpath(folder);
    FolderSource source;
    source.id = QUuid::createUuid();
    source.name = QString::fromLatin1(sourceName);
    source.bookmarkData = folder.toUtf8();
    ScanSourceStore(settings, SettingsKeys::folderSources).save({source});

    std::vector<QByteArray> pictures;
    for (int i = 0; i < 16; ++i)
        pictures.push_back(smallJpeg(i));
    // Each picture's hash as a scan reads it from a file, worked out once from its first copy.
    std::vector<std::optional<QString>> pictureHashes(pictures.size());
    QRandomGenerator random(7);
    LibraryScanData data;
    int written = 0;
    auto addGroup = [&](int group, int size) {
        const quint64 fingerprint = groupFingerprint(random);
        const QString sub = folder + QStringLiteral("/g%1").arg(group / 500);
        QDir().mkpath(sub);
        const size_t picture = size_t(group % int(pictures.size()));
        for (int member = 0; member < size; ++member) {
            const QString path = sub + QStringLiteral("/IMG_%1_%2.jpg").arg(group).arg(member);
            QFile file(path);
            const QByteArray& bytes = pictures[picture];
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return false;
            file.close();
            if (!pictureHashes[picture])
                pictureHashes[picture] = currentDuplicateHash(path);
            const QString id = QStringLiteral("file:") + path;
            data.scannedAssetIDs.insert(id);
            // What a scan records of the file, so the removal's check before each move finds
            // the photo unchanged. The fingerprint alone is made up: it sets the groups.
            const QFileInfo onDisk(path);
            ScannedAssetInfo info;
            info.sourceLabel = source.name;
            info.captureDate = Date::fromDateTime(onDisk.lastModified());
            info.perceptualHash = fingerprint;
            info.duplicateHash = pictureHashes[picture];
            info.pixelWidth = 96;
            info.pixelHeight = 72;
            // The first member has the most pixels and leads its group.
            info.pixelCount = 96 * 72 - member;
            info.fileSizeBytes = onDisk.size();
            data.assetInfo.insert(id, info);
        }
        written += size;
        return pictureHashes[picture].has_value();
    };
    if (!addGroup(0, bigGroupSize))
        return -1;
    for (int g = 1; g <= smallGroupCount; ++g)
        if (!addGroup(g, 2 + g % 3))
            return -1;
    PersistenceStore(settings).save(data);
    return written;
}

DuplicateGroupRow* firstHeader(RowListView* list)
{
    const auto range = list->visibleRows();
    for (int r = range.first; r < range.end; ++r)
        if (auto* row = qobject_cast<DuplicateGroupRow*>(list->rowWidget(r)); row && row->isHeader())
            return row;
    return nullptr;
}

// A tile of the first group below its header that is not the group's best copy.
DuplicateTile* markableTile(RowListView* list)
{
    const auto range = list->visibleRows();
    for (int r = range.first; r < range.end; ++r)
        if (auto* row = qobject_cast<DuplicateGroupRow*>(list->rowWidget(r)); row && !row->isHeader())
            for (DuplicateTile* tile : row->visibleTiles())
                if (!tile->state().isBest)
                    return tile;
    return nullptr;
}

// Clicks the first markable tile twice, each time to the window painted again, so its mark
// ends as it was; the slower of the two.
Timed slowerOfTwoClicks(const DuplicatesView& view, QWidget& window)
{
    Timed slower;
    for (int click = 0; click < 2; ++click) {
        DuplicateTile* tile = markableTile(view.list());
        const Timed one = timed([&] {
            tile->click();
            window.repaint();
        });
        if (one.wallMs > slower.wallMs)
            slower = one;
    }
    return slower;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/trelvane-bench-XXXXXX"));
    if (!home.isValid())
        return 2;
    for (const char* sub : {"config", "data", "cache"})
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    // The Trash the removal fills is the one below here, thrown away with the rest.
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("TRELVANE_PHOTO_LIBRARY", (home.path() + QStringLiteral("/no photo library")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Trelvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Trelvane"));

    auto settings = std::make_shared<Settings>(home.path() + QStringLiteral("/settings.conf"));
    const int photoCount = makeLibrary(home.path() + QStringLiteral("/photos"), *settings);
    if (photoCount < 0) {
        std::fprintf(stderr, "cannot write the photos\n");
        return 1;
    }

    QWidget window;
    window.resize(880, 600);
    auto* windowLayout = new QVBoxLayout(&window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    auto presenter = std::make_shared<ConfirmingPresenter>();
    auto desktop = std::make_shared<FreedesktopIntegration>();
    FullLibraryScanViewModel::Collaborators collaborators;
    collaborators.settings = settings;
    collaborators.presenter = presenter;
    collaborators.desktop = desktop;
    collaborators.volumesRoot = home.path() + QStringLiteral("/no-volumes");
    FullLibraryScanViewModel engine(collaborators);
    FileDialogFolderChooser folderChooser(&window);
    FileDialogImageChooser imageChooser(&window);
    const ScreenEnvironment environment{engine,    nullptr,      [](AppTab) {}, *settings, *presenter,
                                        folderChooser, imageChooser, *desktop,     QString()};

    // The engine warms its groups itself after a scan; here they are asked for once.
    const qsizetype groupCount = engine.duplicateGroups(FullLibraryScanViewModel::DuplicateMatchingCriteria::similarPhotos).size();
    if (groupCount != smallGroupCount + 1) {
        std::fprintf(stderr, "expected %d groups, the engine made %lld\n", smallGroupCount + 1, qlonglong(groupCount));
        return 1;
    }
    window.show();

    auto openScreen = [&] {
        QWidget* screen = makeDuplicatesScreen(environment, &window);
        windowLayout->addWidget(screen);
        screen->show();
        QApplication::processEvents();
        window.repaint();
        return screen;
    };

    // A first visit fills the thumbnail cache for what the screen shows first.
    QWidget* screen = openScreen();
    auto* view = screen->findChild<DuplicatesView*>();
    waitFor([&] {
        DuplicateTile* tile = markableTile(view->list());
        return tile && tile->hasImage();
    });
    QApplication::processEvents();
    delete screen;
    QApplication::processEvents();

    const Timed open = timed([&] { screen = openScreen(); });
    view = screen->findChild<DuplicatesView*>();
    waitFor([&] { return markableTile(view->list()) && markableTile(view->list())->hasImage(); }, 10'000);

    // Marking by hand: the switch goes off, as a user would set it.
    view->setKeepBestAutomatically(false);
    QApplication::processEvents();
    DuplicateTile* tile = markableTile(view->list());
    if (!tile || !tile->state().isInteractive) {
        std::fprintf(stderr, "no tile to mark\n");
        return 1;
    }
    const Timed toggle = slowerOfTwoClicks(*view, window);
    if (!view->markedIdentifiers().isEmpty()) {
        std::fprintf(stderr, "the toggle did not clear its mark\n");
        return 1;
    }

    DuplicateGroupRow* header = firstHeader(view->list());
    if (!header || !header->expandButton()) {
        std::fprintf(stderr, "no group header\n");
        return 1;
    }
    const Timed expand = timed([&] {
        header->expandButton()->click();
        window.repaint();
    });
    if (view->list()->rowCount() < bigGroupSize / 6) {
        std::fprintf(stderr, "the big group did not expand\n");
        return 1;
    }

    // 2,000 marks: every copy of the big group by its select-all box, then the second copy of
    // 1,001 small groups.
    header = firstHeader(view->list());
    if (!header || !header->selectAllBox()) {
        std::fprintf(stderr, "no select-all box\n");
        return 1;
    }
    header->selectAllBox()->click();
    // A toggle among the thousand marks of the expanded group, for stderr.
    DuplicateTile* crowded = markableTile(view->list());
    if (!crowded || !crowded->state().isMarkedForRemoval) {
        std::fprintf(stderr, "the big group's copies are not marked\n");
        return 1;
    }
    const Timed crowdedToggle = slowerOfTwoClicks(*view, window);
    const auto& groups = view->groups();
    for (int g = 1; view->markedIdentifiers().size() < removedCount && g < groups.size(); ++g)
        view->setMark(groups[g].identifiers[1], true, groups[g].id);
    if (view->markedIdentifiers().size() != removedCount) {
        std::fprintf(stderr, "marked %lld photos instead of %d\n", qlonglong(view->markedIdentifiers().size()),
                     removedCount);
        return 1;
    }
    window.repaint();
    QApplication::processEvents();

    auto* bar = view->progressBlock()->findChild<QProgressBar*>();
    PaintWatch paints(bar);
    // A frame clock asks for a paint 60 times a second, as an animated bar would: a gap then
    // means the event loop could not paint, not only that nothing had changed.
    QTimer frames;
    frames.setInterval(16);
    QObject::connect(&frames, &QTimer::timeout, bar, [bar] { bar->update(); });
    frames.start();
    paints.clock.start();
    const double removalCpu = threadCpuMilliseconds();
    view->removeMarkedTapped();
    if (!waitFor([&] { return !view->isRemoving(); })) {
        std::fprintf(stderr, "the removal did not end\n");
        return 1;
    }
    const qint64 removalEnd = paints.clock.nsecsElapsed();
    frames.stop();
    const double removalCpuMs = threadCpuMilliseconds() - removalCpu;
    // What the event loop still had to do once the removal ended.
    const Timed settle = timed([&] {
        QApplication::processEvents();
        window.repaint();
    });
    std::vector<qint64> marks{0};
    marks.insert(marks.end(), paints.times.begin(), paints.times.end());
    marks.push_back(removalEnd);
    // The gaps before the last paint fall while files move; the one after it is the removal's end.
    qint64 longestGap = 0;
    qint64 longestWhileMoving = 0;
    for (size_t i = 1; i < marks.size(); ++i) {
        longestGap = std::max(longestGap, marks[i] - marks[i - 1]);
        if (i + 1 < marks.size())
            longestWhileMoving = std::max(longestWhileMoving, marks[i] - marks[i - 1]);
    }
    const qsizetype left = engine.scanData().assetInfo.size();

    std::printf("{\"groups\":%lld,\"open_ms\":%.1f,\"toggle_ms\":%.1f,\"expand_ms\":%.1f,"
                "\"longest_repaint_gap_ms\":%.1f}\n",
                qlonglong(groupCount), open.wallMs, toggle.wallMs, expand.wallMs, double(longestGap) / 1e6);
    std::fprintf(stderr,
                 "photos %d, removed %lld; cpu ms: open %.1f, toggle %.1f, expand %.1f; a toggle among 999 marks "
                 "%.1f ms (%.1f cpu); removal %.0f ms wall "
                 "(%.0f cpu on the GUI thread), %zu progress paints, longest gap while files move %.1f ms, "
                 "from the last paint to the end %.1f ms; the event loop's rest after it %.1f ms (%.1f cpu)\n",
                 photoCount, qlonglong(photoCount - left), open.cpuMs, toggle.cpuMs, expand.cpuMs,
                 crowdedToggle.wallMs, crowdedToggle.cpuMs,
                 double(removalEnd) / 1e6, removalCpuMs, paints.times.size(), double(longestWhileMoving) / 1e6,
                 double(marks.back() - marks[marks.size() - 2]) / 1e6, settle.wallMs, settle.cpuMs);
    return photoCount - left == removedCount ? 0 : 1;
}
