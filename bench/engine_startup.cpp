// Start-up of the scan engine over a large library: 100,000 photos in 20 folder sources, all
// files present on disk. Prints the time of the whole start-up, of one people rebuild, and of
// removing 10,000 photos. Goals on the reference machine: start-up under 1.5 s, the rebuild
// under 50 ms, the removal under 200 ms.
#include "BenchSize.h"
#include "engine/FullLibraryScanViewModel.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "services/records/RecordJson.h"
#include "services/storage/PersistenceStore.h"
#include "services/storage/ScanSourceStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const int photoCount = benchSize(100000, 100);
const int sourceCount = benchSize(20, 4);
const int personCount = benchSize(3000, 30);
// The removal loop divides photoCount by this number and uses the quotient as its step, so it must
// be above zero and no larger than photoCount. Both pairs of sizes, 100,000 with 10,000 and 100
// with 10, give a step of 10.
const int removedCount = benchSize(10000, 10);
// An odd count gives the median a true middle sample: with 3 runs it takes index 1 of the sorted
// times.
constexpr int runs = 3;

struct Library {
    // photoIds keeps the ids in creation order, so the removal can pick photos by index.
    QList<FolderSource> sources;
    LibraryScanData data;
    QStringList photoIds;
};

// The fixed seed repeats the same perceptual hashes and the same spread of faces over people on
// each launch; only the UUIDs differ.
Library makeLibrary(const QString& root)
{
    Library library;
    QRandomGenerator random(42);
    for (int s = 0; s < sourceCount; ++s) {
        const QString folder = root + QStringLiteral("/folders/Source %1").arg(s);
        QDir().mkpath(folder);
        FolderSource source;
        source.id = QUuid::createUuid();
        source.name = QFileInfo(folder).fileName();
        source.bookmarkData = folder.toUtf8();
        library.sources.append(source);
    }
    for (int p = 0; p < personCount; ++p) {
        PersonRecord person;
        person.id = QUuid::createUuid();
        person.name = QStringLiteral("Person %1").arg(p + 1);
        person.representativeEmbedding.assign(129, 0.1f);
        person.faceCount = 1;
        library.data.persons.append(person);
    }
    for (int i = 0; i < photoCount; ++i) {
        const FolderSource& source = library.sources.at(i % sourceCount);
        // Sources take turns, and the number modulo 50 picks the subfolder. With 20 sources, photo
        // 57 lands in "Source 17/sub7/IMG_57.jpg".
        const QString path = QString::fromUtf8(source.bookmarkData) + QStringLiteral("/sub%1/IMG_%2.jpg").arg(i % 50).arg(i);
        // Opening a file for writing does not create its parent folders, so the path has to exist
        // first. Repeating this for a folder already there does no harm.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Opening is enough to create the file, which stays empty. The sizes and dimensions
        // recorded below are made up and do not describe what is on disk.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(path));
        const QString id = QStringLiteral("file:") + path;
        library.photoIds.append(id);
        library.data.scannedAssetIDs.insert(id);
        ScannedAssetInfo info;
        info.sourceLabel = source.name;
        info.captureDate = Date{double(600000000 + i)};
        // The photo number in hexadecimal, padded with zeros to 64 digits, so no two photos share
        // a hash: photo 255 ends in "00ff".
        info.duplicateHash = QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0'));
        info.perceptualHash = random.generate64();
        info.pixelWidth = 4032;
        info.pixelHeight = 3024;
        info.pixelCount = 4032 * 3024;
        info.fileSizeBytes = 3000000 + i;
        library.data.assetInfo.insert(id, info);
        // About a third of the photos hold no face, the rest one to three.
        const int faces = int(random.bounded(4u));
        // The count is 0 to 3 with equal chance, about 150,000 faces for 100,000 photos. One photo
        // may draw the same person twice.
        for (int f = 0; f < faces; ++f) {
            PersonRecord& person = library.data.persons[int(random.bounded(quint32(personCount)))];
            FaceRecord face;
            face.id = QUuid::createUuid();
            face.personID = person.id;
            face.assetLocalIdentifier = id;
            face.boundingBox = QRectF(0.1, 0.2, 0.3, 0.3);
            library.data.faces.append(face);
            // The first face drawn for a person becomes the representative one; later faces leave
            // it alone.
            if (person.representativeAssetID.isEmpty()) {
                person.representativeAssetID = id;
                person.representativeFaceBox = face.boundingBox;
            }
        }
    }
    return library;
}

// Wall time, and the CPU time of the whole process (all threads): on a busy machine the
// second shows the work done, the first also the waiting for a processor.
class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = cpuNow();
    }
    double wallMs() const { return double(m_wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return (cpuNow() - m_cpu) * 1e3; }

private:
    static double cpuNow()
    {
        // Work on several threads adds up here, so the CPU figure can exceed the wall time.
        timespec now;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

struct Figure {
    std::vector<double> wall;
    std::vector<double> cpu;
    // Reading does not stop the watch, so call this directly after the measured work, before any
    // check.
    void add(const Stopwatch& watch)
    {
        wall.push_back(watch.wallMs());
        cpu.push_back(watch.cpuMs());
    }
};

// Takes a copy, so sorting leaves the caller's samples in run order. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/trelvane-bench-XXXXXX"));
    if (!home.isValid())
        return 2;
    // Set before the application object and the settings exist, so that paths derived from these
    // variables fall inside the temporary folder.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Trelvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Trelvane"));

    std::printf("building a library of %d photos in %d folders...\n", photoCount, sourceCount);
    const Library library = makeLibrary(home.path());
    auto settings = std::make_shared<Settings>(home.path() + QStringLiteral("/settings.conf"));
    ScanSourceStore(*settings, SettingsKeys::folderSources).save(library.sources);
    PersistenceStore(*settings).save(library.data);
    std::printf("  %lld faces, %d people, scan-data file %.1f MB\n", qlonglong(library.data.faces.size()), personCount,
                double(QFileInfo(PersistenceStore(*settings).fileURL()).size()) / 1e6);

    FullLibraryScanViewModel::Collaborators collaborators;
    collaborators.settings = settings;
    collaborators.volumesRoot = home.path() + QStringLiteral("/no-volumes");

    // The store's own share of both figures, measured alone.
    Figure load, save;
    for (int run = 0; run < runs; ++run) {
        PersistenceStore store(*settings);
        Stopwatch watch;
        const LibraryScanData loaded = store.loadOnQueue();
        load.add(watch);
        // Restarted so that the save is not charged with the load before it.
        watch.restart();
        store.save(loaded);
        save.add(watch);
    }

    Figure startUp, refresh, removal;
    for (int run = 0; run < runs; ++run) {
        // The previous run removed photos from the stored data, so the full library is written
        // again, outside the timing.
        PersistenceStore(*settings).save(library.data);
        Stopwatch watch;
        FullLibraryScanViewModel engine(collaborators);
        startUp.add(watch);
        if (engine.scanData().assetInfo.size() != photoCount)
            qFatal("start-up pruned photos that exist");

        watch.restart();
        engine.refreshPeople();
        refresh.add(watch);

        QSet<QString> removed;
        for (int i = 0; i < removedCount; ++i)
            removed.insert(library.photoIds.at(i * (photoCount / removedCount)));
        // The set is filled before the clock restarts. Its ids are distinct (photos 0, 10, 20 and
        // so on), which the count check below relies on.
        watch.restart();
        engine.removeAssets(removed);
        removal.add(watch);
        if (engine.scanData().assetInfo.size() != photoCount - removedCount)
            qFatal("removal left the wrong number of photos");
    }

    // Wall and CPU medians are taken separately and may come from different runs. The goal is only
    // printed, not compared with the figure.
    const auto print = [](const char* what, const Figure& figure, const char* goal) {
        std::printf("%-28s %8.1f ms wall %8.1f ms cpu   %s\n", what, median(figure.wall), median(figure.cpu), goal);
    };
    std::printf("medians of %d runs\n", runs);
    print("init()", startUp, "goal < 1500 ms");
    print("refreshPeople()", refresh, "goal < 50 ms");
    print("removeAssets(10,000)", removal, "goal < 200 ms, save included");
    print("  scan-data load alone", load, "");
    print("  scan-data save alone", save, "(100,000 photos)");
    // A missed goal still exits with 0; only the failed checks above abort the program.
    return 0;
}
