// Scrolls a tile grid of 100,000 items in 600 sections one viewport at a time to the end and
// back on the offscreen platform, each cell painting a cached pixmap, and prints one JSON line:
// frame times (scroll, place and paint), the most cells alive at once, and how much the
// resident memory grew over the round trip. Goals: p95 under 8 ms, cells bounded by what is
// visible, memory flat. On stderr: the frames' CPU time, and the part spent placing and
// binding cells, which a loaded machine does not inflate the way it does wall time.
#include "ui/widgets/TileGridView.h"

#include "BenchSize.h"
#include "BenchTiming.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

namespace {

const int itemCount = benchSize(100'000, 300);
const int sectionCount = benchSize(600, 3);

// Thumbnails as a photo cell keeps them once loaded: already at the cell's size.
class ThumbnailCache {
public:
    explicit ThumbnailCache(std::vector<QPixmap> originals) : m_originals(std::move(originals)) {}
    int count() const { return int(m_originals.size()); }
    const QPixmap& at(int index, QSize size)
    {
        QPixmap& scaled = m_scaled[{index, size.width(), size.height()}];
        if (scaled.size() != size)
            scaled = m_originals[index].scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return scaled;
    }

private:
    std::vector<QPixmap> m_originals;
    std::map<std::tuple<int, int, int>, QPixmap> m_scaled;
};

// What a photo cell does once its image is cached: draw the pixmap.
class PixmapCell : public QWidget {
public:
    PixmapCell(ThumbnailCache& pixmaps, QWidget* parent)
        : QWidget(parent)
        , m_pixmaps(pixmaps)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void bind(TileIndex index)
    {
        m_pixmap = (index.section * 31 + index.item) % m_pixmaps.count();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_pixmaps.at(m_pixmap, size()));
    }

private:
    ThumbnailCache& m_pixmaps;
    int m_pixmap = 0;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::vector<QPixmap> originals;
    for (int i = 0; i < 48; ++i) {
        QPixmap pixmap(256, 256);
        pixmap.fill(QColor::fromHsv(i * 7 % 360, 120, 220));
        QPainter painter(&pixmap);
        painter.setBrush(QColor::fromHsv((i * 53) % 360, 200, 160));
        painter.drawEllipse(48, 32, 160, 190);
        originals.push_back(pixmap);
    }
    ThumbnailCache pixmaps(std::move(originals));

    QList<TileSection> sections;
    int assigned = 0;
    for (int s = 0; s < sectionCount; ++s) {
        const int count = s + 1 < sectionCount ? 100 + (s * 37) % 134 : itemCount - assigned;
        sections.append({QStringLiteral("Month %1").arg(s + 1), count});
        assigned += count;
    }

    TileGridView view;
    view.resize(880, 600);
    view.setMinimumTileWidth(120);
    view.setSpacing(8);
    view.setContentPadding(16);
    view.setHeaderHeight(36);
    view.setCellFactory([&pixmaps](QWidget* parent) { return new PixmapCell(pixmaps, parent); });
    view.setCellBinder([](QWidget* cell, TileIndex index) { static_cast<PixmapCell*>(cell)->bind(index); });
    view.setSections(sections);
    view.show();
    QApplication::processEvents();

    QScrollBar* bar = view.verticalScrollBar();
    std::vector<double> frames;
    std::vector<double> cpuFrames;
    std::vector<double> cpuPlacing;
    int liveCells = 0;
    auto frame = [&](int value) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMilliseconds();
        bar->setValue(value);
        cpuPlacing.push_back(threadCpuMilliseconds() - cpuStart);
        view.viewport()->repaint();
        QApplication::processEvents();
        cpuFrames.push_back(threadCpuMilliseconds() - cpuStart);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        liveCells = std::max(liveCells, view.liveCellCount());
    };
    // One round trip first so caches and the backing store are warm before memory is read.
    const int page = bar->pageStep();
    for (int value = 0; value < bar->maximum(); value += page)
        frame(value);
    frame(0);
    frames.clear();
    cpuFrames.clear();
    cpuPlacing.clear();
    const double rssBefore = residentMegabytes();
    for (int value = page; value <= bar->maximum() + page - 1; value += page)
        frame(std::min(value, bar->maximum()));
    for (int value = bar->maximum() - page; value > -page; value -= page)
        frame(std::max(value, 0));
    const double rssGrowth = residentMegabytes() - rssBefore;

    std::printf("{\"items\":%d,\"frame_ms_p50\":%.3f,\"frame_ms_p95\":%.3f,\"live_cells\":%d,"
                "\"rss_growth_mb\":%.2f}\n",
                itemCount, percentile(frames, 0.50), percentile(frames, 0.95), liveCells, rssGrowth);
    // On a shared machine wall time includes waiting for a core; the thread's own CPU time
    // per frame says what the frame costs.
    std::fprintf(stderr, "frames: %zu, cpu_ms_p50 %.3f, cpu_ms_p95 %.3f (placing and binding: p50 %.3f, p95 %.3f)\n",
                 frames.size(), percentile(cpuFrames, 0.50), percentile(cpuFrames, 0.95),
                 percentile(cpuPlacing, 0.50), percentile(cpuPlacing, 0.95));
    return !frames.empty() && liveCells > 0 ? 0 : 1;
}
