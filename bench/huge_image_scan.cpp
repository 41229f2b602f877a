// Memory of a scan over huge pictures that take almost no room on disk. Writes 16000 x 16000
// PNG files of every kind (grey, grey with alpha, palette, palette with transparency, RGB,
// RGBA, 16-bit RGBA, and an interlaced RGBA one, which is decoded whole) plus a grey TIFF of
// the same size and a 12000 x 12000 WebP (both decoded whole) into a temporary folder, scans
// it headless with the real engine and face networks (four photos at once, as the scan
// runs), and prints one JSON line:
//   files, file_kb           what was scanned, and each file's size on disk
//   scanned                  photos the scan analysed (each file once)
//   seconds                  the scan's wall time
//   rss_before_mb            resident memory with the engine made, before the scan
//   peak_rss_mb              the process's peak resident memory during the scan (goal: under 2048)
//   load                     /proc/loadavg when the scan ended
//
//   huge_image_scan [--side N]     (N: the PNG side, 16000 unless given; 300 on a smoke run)
//
// The files are written by a child process, so their making leaves no mark on the peak.
#include "BenchSize.h"
#include "HeadlessRun.h"
#include "engine/FullLibraryScanViewModel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct PngKind {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
};

const std::vector<PngKind> pngKinds = {
    {"grey", PNG_COLOR_TYPE_GRAY, 8, false},
    {"grey-alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
    {"palette", PNG_COLOR_TYPE_PALETTE, 8, false},
    {"palette-transparent", PNG_COLOR_TYPE_PALETTE, 8, false},
    {"rgb", PNG_COLOR_TYPE_RGB, 8, false},
    {"rgba", PNG_COLOR_TYPE_RGBA, 8, false},
    {"rgba16", PNG_COLOR_TYPE_RGBA, 16, false},
    {"rgba-interlaced", PNG_COLOR_TYPE_RGBA, 8, true},
};

// The shade of column x in band b: soft horizontal gradients, the same down each band, so
// that rows repeat and the file compresses to almost nothing.
int shade(int x, int band, int side)
{
    return (x * 255 / side + band * 40) % 256;
}

// One PNG written a row at a time: the whole picture never exists in memory.
bool writePng(const QString& path, const PngKind& kind, int side)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = kind.colorType == PNG_COLOR_TYPE_GRAY || kind.colorType == PNG_COLOR_TYPE_PALETTE ? 1
                         : kind.colorType == PNG_COLOR_TYPE_GRAY_ALPHA                                     ? 2
                         : kind.colorType == PNG_COLOR_TYPE_RGB                                            ? 3
                                                                                                            : 4;
    const int bytesPerSample = kind.bitDepth / 8;
    std::vector<png_byte> row(size_t(side) * channels * bytesPerSample);
    volatile bool written = false;
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), kind.bitDepth, kind.colorType,
                     kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
            std::vector<png_color> palette(256);
            std::vector<png_byte> alpha(256);
            for (int i = 0; i < 256; ++i) {
                palette[size_t(i)] = {png_byte(i), png_byte(255 - i), png_byte(i / 2)};
                alpha[size_t(i)] = png_byte(i);
            }
            png_set_PLTE(png, info, palette.data(), 256);
            if (std::string(kind.name) == "palette-transparent")
                png_set_tRNS(png, info, alpha.data(), 256, nullptr);
        }
        png_write_info(png, info);
        const int passes = kind.interlaced ? png_set_interlace_handling(png) : 1;
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < side; ++y) {
                const int band = y / 1000;
                for (int x = 0; x < side; ++x)
                    for (int c = 0; c < channels; ++c) {
                        const int value = c == channels - 1 && channels % 2 == 0 ? 255 - band * 10 : shade(x + c * 997, band, side);
                        for (int b = 0; b < bytesPerSample; ++b)
                            row[(size_t(x) * channels + c) * bytesPerSample + b] = png_byte(value);
                    }
                png_write_row(png, row.data());
            }
        }
        png_write_end(png, info);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return written;
}

// A banded picture for Qt's writers, which need it whole.
QImage banded(int side, QImage::Format format)
{
    QImage image(side, side, format);
    if (image.isNull())
        return image;
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        const int band = y / 1000;
        for (int x = 0; x < side; ++x) {
            const int value = shade(x, band, side);
            if (format == QImage::Format_Grayscale8)
                line[x] = uchar(value);
            else
                reinterpret_cast<QRgb*>(line)[x] = qRgb(value, 255 - value, value / 2);
        }
    }
    return image;
}

bool writeFiles(const QString& folder, int side)
{
    for (const PngKind& kind : pngKinds)
        if (!writePng(folder + QStringLiteral("/%1.png").arg(QString::fromLatin1(kind.name)), kind, side)) {
            std::fprintf(stderr, "cannot write the %s PNG\n", kind.name);
            return false;
        }
    QImageWriter tiff(folder + QStringLiteral("/grey.tiff"), "tiff");
    tiff.setCompression(1); // LZW
    if (!tiff.write(banded(side, QImage::Format_Grayscale8))) {
        std::fprintf(stderr, "cannot write the TIFF: %s\n", qPrintable(tiff.errorString()));
        return false;
    }
    // WebP stops at 16383 pixels a side.
    QImageWriter webp(folder + QStringLiteral("/photo.webp"), "webp");
    webp.setQuality(50);
    if (!webp.write(banded(std::min(side, 12000), QImage::Format_RGB32))) {
        std::fprintf(stderr, "cannot write the WebP: %s\n", qPrintable(webp.errorString()));
        return false;
    }
    return true;
}

// In a child process: its pictures, some of them whole in memory, never count in this peak.
bool writeFilesApart(const QString& folder, int side)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
        _exit(writeFiles(folder, side) ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0; // kB
    return -1;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
}

} // namespace

int main(int argc, char** argv)
{
    int side = benchSize(16000, 300);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--side")
            side = std::atoi(argv[i + 1]);
    QTemporaryDir scratch;
    if (!scratch.isValid() || side < 100)
        return 2;
    const QString folder = scratch.filePath(QStringLiteral("Huge Pictures"));
    QDir().mkpath(folder);
    if (!writeFilesApart(folder, side))
        return 1;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    QJsonObject sizes;
    for (const QFileInfo& file : files)
        sizes.insert(file.fileName(), double(file.size() / 1024));

    useDataFolder(scratch.filePath(QStringLiteral("data")));
    return runOnEventLoop(
        argc, argv, [&] { storeOnlySource(QFileInfo(folder).canonicalFilePath()); },
        [&]() -> QCoro::Task<int> {
            FullLibraryScanViewModel engine;
            const double before = statusMegabytes("VmRSS");
            QElapsedTimer wall;
            wall.start();
            co_await engine.startScan();
            const double seconds = double(wall.nsecsElapsed()) / 1e9;
            const QJsonObject line{{"files", int(files.size())},
                                   {"file_kb", sizes},
                                   {"scanned", engine.scannedCount()},
                                   {"status", engine.statusText()},
                                   {"seconds", seconds},
                                   {"rss_before_mb", before},
                                   {"peak_rss_mb", statusMegabytes("VmHWM")},
                                   {"load", loadAverage()}};
            std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
            std::fflush(stdout);
            co_return engine.scannedCount() == files.size() ? 0 : 1;
        });
}
