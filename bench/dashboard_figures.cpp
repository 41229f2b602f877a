// The dashboard's refresh: DashboardFigures over an engine holding 100,000 photos and
// 250,000 faces from the photo library and four folders. "cold" is the first refresh after
// a change of the scan data (a rename), "warm" a refresh with nothing changed since the last
// one. Goals: cold under 50 ms, warm under 0.1 ms.
#include "dashboard/DashboardFigures.h"

#include "BenchSize.h"
#include "BenchTiming.h"
#include "platform/settings/Settings.h"
#include "services/storage/PersistenceStore.h"
#include "services/storage/ScanSourceStore.h"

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

// Photos spread over the library and four folder sources (one per suggested category and
// one more), faces spread over the photos and people.
QList<FolderSource> storeLibrary(Settings& settings, const QString& scanDataFile, const QString& folders)
{
    const QStringList names{"Documents", "Home", "Drive", "Camera"};
    const QList<std::optional<QString>> keys{QStringLiteral("doc"), QStringLiteral("home_d"),
                                              QStringLiteral("external"), std::nullopt};
    QList<FolderSource> sources;
    for (int i = 0; i < names.size(); ++i) {
        FolderSource source;
        source.id = QUuid::createUuid();
        source.name = names[i];
        // Folders that are not there: nothing is pruned, and they ask to be reconnected.
        source.bookmarkData = (folders + u'/' + names[i]).toUtf8();
        source.categoryKey = keys[i];
        sources.append(source);
    }
    LibraryScanData data;
    QStringList photos;
    photos.reserve(photoCount);
    for (int i = 0; i < photoCount; ++i) {
        const int source = i % 5;
        const QString label = source == 0 ? QStringLiteral("Apple Photos Library") : names[source - 1];
        const QString id = source == 0 ? QStringLiteral("photos:%1").arg(i)
                                       : QStringLiteral("file:%1/%2/IMG_%3.jpg").arg(folders, label).arg(i);
        data.scannedAssetIDs.insert(id);
        ScannedAssetInfo info;
        info.sourceLabel = label;
        data.assetInfo.insert(id, info);
        photos.append(id);
    }
    for (int p = 0; p < personCount; ++p) {
        PersonRecord person;
        person.id = QUuid::createUuid();
        person.name = p % 10 == 0 ? QStringLiteral("Friend %1").arg(p) : QStringLiteral("Person %1").arg(p + 1);
        person.faceCount = faceCount / personCount;
        person.representativeEmbedding = std::vector<float>(128, 0.1f);
        person.representativeAssetID = photos[p % photoCount];
        data.persons.append(person);
    }
    data.faces.reserve(faceCount);
    for (int f = 0; f < faceCount; ++f) {
        FaceRecord face;
        face.id = QUuid::createUuid();
        face.personID = data.persons[f % personCount].id;
        face.assetLocalIdentifier = photos[(f * 7) % photoCount];
        data.faces.append(face);
    }
    PersistenceStore(settings, scanDataFile).save(data);
    ScanSourceStore(settings, QStringLiteral("Trelvane.folderSources")).save(sources);
    return sources;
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
    storeLibrary(*settings, scanDataFile, dir.filePath(QStringLiteral("folders")));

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
