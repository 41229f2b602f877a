// The dashboard's refresh: DashboardFigures over an engine holding 100,000 photos and
// 250,000 faces from the photo library and four folders. "cold" is the first refresh after
// a change of the scan data (a rename), "warm" a refresh with nothing changed since the last
// one. Goals: cold under 50 ms, warm under 0.1 ms.
#include "dashboard/DashboardFigures.h"

#include "BenchSize.h"
#include "BenchTiming.h"
#include "DashboardLibrary.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int photoCount = benchSize(100'000, 500);
const int faceCount = benchSize(250'000, 1'250);
const int personCount = benchSize(5'000, 25);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    auto settings = std::make_shared<Settings>(dir.filePath(QStringLiteral("settings.conf")));
    const QString scanDataFile = dir.filePath(QStringLiteral("scan-data.json"));
    storeDashboardLibrary(*settings, scanDataFile, dir.filePath(QStringLiteral("folders")), photoCount, faceCount,
                          personCount);

    FullLibraryScanViewModel::Collaborators collaborators;
    collaborators.settings = settings;
    collaborators.scanDataFile = scanDataFile;
    collaborators.volumesRoot = dir.filePath(QStringLiteral("volumes"));
    FullLibraryScanViewModel engine(collaborators);
    const QUuid renamed = engine.people().value(1).id;

    DashboardFiguresBuilder builder;
    DashboardFigures figures = builder.build(engine);
    std::vector<double> cold;
    std::vector<double> warm;
    for (int run = 0; run < 7; ++run) {
        engine.renamePerson(renamed, QStringLiteral("Person %1").arg(900'000 + run));
        cold.push_back(secondsOf([&] { figures = builder.build(engine); }));
        for (int again = 0; again < 20; ++again)
            warm.push_back(secondsOf([&] { figures = builder.build(engine); }));
    }
    std::printf("{\"photos\":%s,\"faces\":%s,\"cold_ms\":%.3f,\"warm_ms\":%.4f}\n",
                qPrintable(figures.photosIndexed), qPrintable(figures.facesDetected), median(cold) * 1000,
                median(warm) * 1000);
    return figures.photosIndexed == QString::number(photoCount) ? 0 : 1;
}
