// Headless similar-face search with the real model and networks, for scripts:
//
//   similar_search --data DIR --query PHOTO [--runs 2]
//
// DIR is a data folder a scan_folder run filled; nothing of the user's is read or touched.
// Each run searches the same photo with the same model, so the second finds the networks
// loaded and the candidate photos in the image cache. Prints one JSON line per run:
// candidates, results, t_model_load (seconds spent loading the networks in that run),
// t_query (decoding the photo and analysing its face, model load excluded), t_total,
// photos_per_second (candidates over the time spent scoring them), cpu_seconds, and what the
// screen would show: matched (the person's name), matched_photos (that person's photos),
// threshold (the default one) and shown (the photos at or above it, best first).
#include "BenchTiming.h"
#include "HeadlessRun.h"
#include "engine/FullLibraryScanViewModel.h"
#include "platform/settings/Settings.h"
#include "similar/model/SimilarFaceAnalyzer.h"
#include "similar/model/SimilarFacesViewModel.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

struct Options {
    QString data;
    QString query;
    int runs = 2;
};

void fail(const QString& message)
{
    std::fprintf(stderr, "similar_search: %s\n", qPrintable(message));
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
        if (flag == QLatin1String("--data")) {
            options.data = value;
        } else if (flag == QLatin1String("--query")) {
            options.query = value;
        } else if (flag == QLatin1String("--runs")) {
            options.runs = value.toInt();
        } else {
            fail("unknown option " + flag);
            return std::nullopt;
        }
    }
    if (options.data.isEmpty() || options.query.isEmpty() || options.runs < 1) {
        fail("usage: similar_search --data DIR --query PHOTO [--runs 2]");
        return std::nullopt;
    }
    return options;
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

QCoro::Task<int> run(Options options)
{
    Settings settings;
    FullLibraryScanViewModel engine;
    // The load is timed where it happens, on the loading thread.
    auto loadSeconds = std::make_shared<std::atomic<double>>(0.0);
    SimilarFacesViewModel::Environment environment;
    environment.loadAnalyzer = [loadSeconds]() -> std::shared_ptr<const SimilarFaceAnalyzer> {
        QElapsedTimer timer;
        timer.start();
        auto analyzer = std::make_shared<const ModelSimilarFaceAnalyzer>(QString(), SimilarFacesViewModel::scoringLimit);
        *loadSeconds = seconds(timer);
        return analyzer;
    };
    SimilarFacesViewModel model(engine, settings, environment);

    for (int i = 0; i < options.runs; ++i) {
        *loadSeconds = 0.0;
        std::optional<double> comparingAt;
        QElapsedTimer wall;
        const auto connection = QObject::connect(&model, &SimilarFacesViewModel::statusTextChanged, [&] {
            if (!comparingAt && model.statusText().startsWith(QLatin1String("Comparing against ")))
                comparingAt = seconds(wall);
        });
        const double cpuBefore = processCpuSeconds();
        wall.start();
        co_await model.search(options.query);
        const double total = seconds(wall);
        const double cpuSeconds = processCpuSeconds() - cpuBefore;
        QObject::disconnect(connection);
        if (!model.matchedPersonName()) {
            fail(model.statusText());
            co_return 1;
        }
        const double modelLoad = *loadSeconds;
        const double query = comparingAt.value_or(total) - modelLoad;
        const double scoring = total - comparingAt.value_or(total);
        const int candidates = model.lastCandidateCount();
        QJsonArray shown;
        for (const SimilarFacesViewModel::Result& result : model.results())
            shown.append(result.id);
        int matchedPhotos = 0;
        for (const PersonRecord& person : engine.people())
            if (person.name == *model.matchedPersonName()) {
                matchedPhotos = engine.photoCounts().value(person.id);
                break;
            }
        const QJsonObject line{{"candidates", candidates},
                               {"results", int(model.allResults().size())},
                               {"t_model_load", modelLoad},
                               {"t_query", query},
                               {"t_total", total},
                               {"photos_per_second", scoring > 0 ? candidates / scoring : 0.0},
                               {"cpu_seconds", cpuSeconds},
                               {"matched", *model.matchedPersonName()},
                               {"matched_photos", matchedPhotos},
                               {"threshold", model.similarityThreshold()},
                               {"shown", shown}};
        std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> parsed = parseArguments(commandLine(argc, argv));
    if (!parsed)
        return 2;
    Options options = *parsed;
    const QFileInfo data(options.data);
    if (!data.isDir()) {
        fail(options.data + " is not a folder");
        return 2;
    }
    options.query = QFileInfo(options.query).absoluteFilePath();
    // The same places scan_folder used.
    useDataFolder(data.absoluteFilePath());
    return runOnEventLoop(argc, argv, {}, [options] { return run(options); });
}
