// Headless scan of one folder with the real engine and models, for scripts:
//
//   scan_folder --folder DIR --data DIR [--duplicates similarPhotos|exactMatch|fileName|fileSize]
//
// Everything the engine stores goes below --data (its data and settings folders point there)
// and the photo library is an empty folder there too, so nothing of the user's is read or
// touched; running it again over the same --data scans incrementally. Prints one JSON line
// with the counts and timings of the scan, and with --duplicates a second line with the
// groups of that criterion. Exit status 0 on success, also of saving the scan data; otherwise
// a message on stderr.
#include "BenchTiming.h"
#include "HeadlessRun.h"
#include "engine/FullLibraryScanViewModel.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

struct Options {
    QString folder;
    QString data;
    std::optional<FullLibraryScanViewModel::DuplicateMatchingCriteria> duplicates;
};

void fail(const QString& message)
{
    std::fprintf(stderr, "scan_folder: %s\n", qPrintable(message));
}

std::optional<Options> parseArguments(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& flag = arguments[i];
        if (i + 1 >= arguments.size()) {
            fail(flag + " needs a value");
            return std::nullopt;
        }
        const QString value = arguments[++i];
        if (flag == QLatin1String("--folder")) {
            options.folder = value;
        } else if (flag == QLatin1String("--data")) {
            options.data = value;
        } else if (flag == QLatin1String("--duplicates")) {
            options.duplicates = FullLibraryScanViewModel::duplicateMatchingCriteria(value);
            if (!options.duplicates) {
                fail("unknown criterion " + value + " (similarPhotos, exactMatch, fileName or fileSize)");
                return std::nullopt;
            }
        } else {
            fail("unknown option " + flag);
            return std::nullopt;
        }
    }
    if (options.folder.isEmpty() || options.data.isEmpty()) {
        fail("usage: scan_folder --folder DIR --data DIR [--duplicates similarPhotos|exactMatch|fileName|fileSize]");
        return std::nullopt;
    }
    return options;
}

QCoro::Task<int> run(Options options)
{
    FullLibraryScanViewModel engine;
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    co_await engine.startScan();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpuSeconds = processCpuSeconds() - cpuBefore;

    const QString status = engine.statusText();
    if (!status.startsWith(QLatin1String("Scan complete.")) && status != QLatin1String("Nothing new to scan.")) {
        fail(status);
        co_return 1;
    }
    // The scan counts only once its data is on disk.
    engine.finishSaving();
    if (const std::optional<QString> notSaved = engine.scanDataNotSaved()) {
        fail(*notSaved);
        co_return 1;
    }
    const int analysed = engine.scannedCount();
    QJsonObject summary{{"photos", engine.visiblePhotoCount()},
                        {"faces", int(engine.scanData().faces.size())},
                        {"people", int(engine.people().size())},
                        {"seconds", seconds},
                        {"cpu_seconds", cpuSeconds},
                        {"photos_per_second", seconds > 0 ? analysed / seconds : 0.0}};
    std::printf("%s\n", QJsonDocument(summary).toJson(QJsonDocument::Compact).constData());

    if (options.duplicates) {
        QJsonArray groups;
        for (const auto& group : engine.duplicateGroups(*options.duplicates))
            groups.append(QJsonArray::fromStringList(group.identifiers));
        const QJsonObject line{{"criterion", FullLibraryScanViewModel::rawValue(*options.duplicates)},
                               {"groups", groups}};
        std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    }
    std::fflush(stdout);
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> parsed = parseArguments(commandLine(argc, argv));
    if (!parsed)
        return 2;
    Options options = *parsed;
    const QFileInfo folder(options.folder);
    if (!folder.isDir()) {
        fail(options.folder + " is not a folder");
        return 2;
    }
    options.folder = folder.canonicalFilePath();
    if (!QDir().mkpath(options.data)) {
        fail("cannot create " + options.data);
        return 2;
    }
    useDataFolder(QFileInfo(options.data).absoluteFilePath());
    return runOnEventLoop(
        argc, argv, [&] { storeOnlySource(options.folder); }, [options] { return run(options); });
}
