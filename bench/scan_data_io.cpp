// Scan-data file speed on a synthetic library of 100,000 photos, 150,000 faces and 5,000
// people with 128-float embeddings. Prints the file size, load and save throughput, the
// same measured with QJsonDocument on the same file in the same run, and the peak memory of
// a load (measured in a child process that does nothing else).
// Goals: load and save each at least 5 times faster than QJsonDocument; peak memory of a
// load under 3 times the file size.
//
// The QJsonDocument side is timed two ways: as a whole store would use it (records built from
// the parsed tree; a tree built from the records and written), and generously (parsing only;
// writing a tree already built), whose ratios are lower bounds.
#include "BenchSize.h"
#include "BenchTiming.h"

#include "platform/settings/Settings.h"
#include "services/records/RecordJson.h"
#include "services/storage/PersistenceStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <cstring>
#include <random>


namespace {

// The person and photo counts must be at least 1, because makeLibrary indexes its lists with
// random.bounded(count), and a count of 0 would still yield index 0 of an empty list.
const int photoCount = benchSize(100000, 100);
const int faceCount = benchSize(150000, 150);
const int personCount = benchSize(5000, 5);
constexpr int embeddingLength = 128;
// Each timed step is repeated this many times and the fastest run is reported.
constexpr int runs = 3;

// Fills the id from the caller's generator rather than from QUuid::createUuid, so a fixed seed
// reproduces the same ids.
QUuid randomUuid(QRandomGenerator& random)
{
    QUuid id;
    id.data1 = random.generate();
    id.data2 = ushort(random.generate());
    // The mask keeps the low 12 bits and the top hex digit becomes 4, the UUID version: 0xABCD
    // turns into 0x4BCD.
    id.data3 = ushort((random.generate() & 0x0fff) | 0x4000);
    for (uchar& byte : id.data4)
        byte = uchar(random.generate());
    return id;
}

// A square box in fractions of the photo. The side lies in 0.05 to 0.35 and each origin is scaled
// by 1 - size, so the box cannot cross the right or bottom edge. With draws of 0.5 throughout, the
// side is 0.2 and the origin 0.5 * 0.8 = 0.4, so the box ends at 0.6.
QRectF randomBox(QRandomGenerator& random)
{
    const double size = 0.05 + random.generateDouble() * 0.3;
    return QRectF(random.generateDouble() * (1 - size), random.generateDouble() * (1 - size), size, size);
}

// Builds the library in dependency order: photos first, then people, who refer to photos, then
// faces, which refer to both. The seeds are fixed, so runs of the same build with the same counts
// measure the same data.
LibraryScanData makeLibrary()
{
    QRandomGenerator random(2024);
    std::mt19937 engine(7);
    // With a deviation of 0.09, a vector of 128 draws has a length of about 0.09 * sqrt(128) =
    // 1.02, close to a unit vector.
    std::normal_distribution<float> normal(0.0f, 0.09f);
    LibraryScanData data;
    QStringList photos;
    photos.reserve(photoCount);
    for (int i = 0; i < photoCount; ++i) {
        // The running number keeps the ids distinct, which the set and the map below rely on to
        // reach photoCount entries. There are 500 photos to a trip: photo 1234 is "Trip
        // 2/IMG_001234.JPG".
        const QString id = QStringLiteral("file:/home/user/Pictures/Trip %1/IMG_%2.JPG").arg(i / 500).arg(i, 6, 10, QLatin1Char('0'));
        photos.append(id);
        data.scannedAssetIDs.insert(id);
        ScannedAssetInfo info;
        info.sourceLabel = QStringLiteral("Pictures");
        info.captureDate = Date{700'000'000.0 + random.generateDouble() * 50'000'000.0};
        QString hash;
        // Eight 32-bit draws, each padded with zeros to 8 hex digits, give a hash of exactly 64
        // characters. Without the padding a small draw would shorten it.
        for (int h = 0; h < 8; ++h)
            hash += QStringLiteral("%1").arg(random.generate(), 8, 16, QLatin1Char('0'));
        info.duplicateHash = hash;
        // Uses the full 64-bit range, so most values exceed 2^53 and exercise integers a double
        // cannot hold exactly.
        info.perceptualHash = random.generate64();
        info.pixelWidth = 4032;
        info.pixelHeight = 3024;
        info.pixelCount = 4032 * 3024;
        info.fileSizeBytes = 1'000'000 + random.bounded(5'000'000);
        data.assetInfo.insert(id, info);
    }
    for (int p = 0; p < personCount; ++p) {
        // The face count of 30 is the average at full size (150,000 / 5,000), not a tally of the
        // faces drawn below, so the two can differ for a given person.
        PersonRecord person{randomUuid(random), QStringLiteral("Person %1").arg(p + 1), {}, 30,
                            photos[random.bounded(photoCount)], randomBox(random)};
        person.representativeEmbedding.reserve(embeddingLength);
        for (int e = 0; e < embeddingLength; ++e)
            person.representativeEmbedding.push_back(normal(engine));
        data.persons.append(std::move(person));
    }
    for (int f = 0; f < faceCount; ++f)
        data.faces.append(FaceRecord{randomUuid(random), data.persons[random.bounded(personCount)].id,
                                     photos[random.bounded(photoCount)], randomBox(random)});
    return data;
}

// The same records through Qt's JSON tree, as a QJsonDocument-based store would do it.
QJsonArray rectToQt(const QRectF& r)
{
    // Nested as [[x, y], [width, height]], the shape rectFromQt reads back: a box at (0.4, 0.5)
    // with side 0.2 becomes [[0.4, 0.5], [0.2, 0.2]].
    return QJsonArray{QJsonArray{r.x(), r.y()}, QJsonArray{r.width(), r.height()}};
}

// Does not report malformed input: a value that is not an array, or is too short, reads as zeros,
// because Qt's JSON accessors fall back to empty arrays and 0.
QRectF rectFromQt(const QJsonValue& value)
{
    const QJsonArray a = value.toArray();
    const QJsonArray origin = a.at(0).toArray(), size = a.at(1).toArray();
    return QRectF(origin.at(0).toDouble(), origin.at(1).toDouble(), size.at(0).toDouble(), size.at(1).toDouble());
}

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The keys and nesting must stay in step with fromQt. Optional fields are left out when unset,
// rather than written as null, because fromQt decides by the presence of the key.
QJsonObject toQt(const LibraryScanData& data)
{
    QJsonArray persons, faces, ids;
    for (const PersonRecord& p : data.persons) {
        QJsonArray embedding;
        // JSON numbers are held as doubles here. Widening a float to a double loses nothing.
        for (float v : p.representativeEmbedding)
            embedding.append(double(v));
        QJsonObject o{{"id", uuidText(p.id)}, {"name", p.name}, {"representativeEmbedding", embedding},
                      {"faceCount", p.faceCount}, {"representativeAssetID", p.representativeAssetID}};
        if (p.representativeFaceBox)
            o.insert("representativeFaceBox", rectToQt(*p.representativeFaceBox));
        persons.append(o);
    }
    for (const FaceRecord& f : data.faces) {
        QJsonObject o{{"id", uuidText(f.id)}, {"personID", uuidText(f.personID)}, {"assetLocalIdentifier", f.assetLocalIdentifier}};
        if (f.boundingBox)
            o.insert("boundingBox", rectToQt(*f.boundingBox));
        faces.append(o);
    }
    for (const QString& id : data.scannedAssetIDs)
        ids.append(id);
    QJsonObject assets;
    for (auto it = data.assetInfo.cbegin(); it != data.assetInfo.cend(); ++it) {
        const ScannedAssetInfo& i = it.value();
        QJsonObject o{{"sourceLabel", i.sourceLabel}};
        if (i.captureDate)
            o.insert("captureDate", i.captureDate->secondsSinceReferenceDate);
        if (i.duplicateHash)
            o.insert("duplicateHash", *i.duplicateHash);
        if (i.perceptualHash)
            o.insert("perceptualHash", double(*i.perceptualHash)); // QJsonValue cannot hold it exactly
        if (i.pixelCount)
            o.insert("pixelCount", *i.pixelCount);
        if (i.pixelWidth)
            o.insert("pixelWidth", *i.pixelWidth);
        if (i.pixelHeight)
            o.insert("pixelHeight", *i.pixelHeight);
        if (i.fileSizeBytes)
            o.insert("fileSizeBytes", *i.fileSizeBytes);
        assets.insert(it.key(), o);
    }
    return QJsonObject{{"schemaVersion", data.schemaVersion}, {"persons", persons}, {"faces", faces},
                       {"scannedAssetIDs", ids}, {"assetInfo", assets}};
}

// Also reads the file PersistenceStore writes, not just trees from toQt, so its keys must match
// that format too. Missing lists become empty ones and a missing schema version becomes 1; nothing
// is reported as an error, so the caller has to check the result.
LibraryScanData fromQt(const QJsonObject& top)
{
    LibraryScanData data;
    data.schemaVersion = top.value("schemaVersion").toInteger(1);
    for (const QJsonValue& v : top.value("persons").toArray()) {
        const QJsonObject o = v.toObject();
        PersonRecord p{QUuid::fromString(o.value("id").toString()), o.value("name").toString(), {},
                       o.value("faceCount").toInteger(), o.value("representativeAssetID").toString(), std::nullopt};
        for (const QJsonValue& e : o.value("representativeEmbedding").toArray())
            p.representativeEmbedding.push_back(float(e.toDouble()));
        if (o.contains("representativeFaceBox"))
            p.representativeFaceBox = rectFromQt(o.value("representativeFaceBox"));
        data.persons.append(std::move(p));
    }
    for (const QJsonValue& v : top.value("faces").toArray()) {
        const QJsonObject o = v.toObject();
        FaceRecord f{QUuid::fromString(o.value("id").toString()), QUuid::fromString(o.value("personID").toString()),
                     o.value("assetLocalIdentifier").toString(), std::nullopt};
        if (o.contains("boundingBox"))
            f.boundingBox = rectFromQt(o.value("boundingBox"));
        data.faces.append(std::move(f));
    }
    for (const QJsonValue& v : top.value("scannedAssetIDs").toArray())
        data.scannedAssetIDs.insert(v.toString());
    const QJsonObject assets = top.value("assetInfo").toObject();
    for (auto it = assets.begin(); it != assets.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        ScannedAssetInfo i;
        i.sourceLabel = o.value("sourceLabel").toString();
        if (o.contains("captureDate"))
            i.captureDate = Date{o.value("captureDate").toDouble()};
        if (o.contains("duplicateHash"))
            i.duplicateHash = o.value("duplicateHash").toString();
        if (o.contains("perceptualHash"))
            i.perceptualHash = quint64(o.value("perceptualHash").toDouble());
        // The first entry spells out std::pair because the list's element type is deduced from it;
        // the other braced entries then convert to that type. The four fields must therefore share
        // one type. The pointers lead into the local record, so the loop has to finish before the
        // record is inserted.
        for (auto [key, field] : {std::pair{"pixelCount", &i.pixelCount}, {"pixelWidth", &i.pixelWidth},
                                  {"pixelHeight", &i.pixelHeight}, {"fileSizeBytes", &i.fileSizeBytes}}) {
            if (o.contains(QLatin1String(key)))
                *field = o.value(QLatin1String(key)).toInteger();
        }
        data.assetInfo.insert(it.key(), i);
    }
    return data;
}

// Takes the minimum rather than the mean, since other activity on the machine can only add time.
// The work runs several times, so it must be repeatable, and any cleanup inside it is timed as
// well.
double best(const std::function<void()>& work)
{
    double fastest = 1e300;
    for (int run = 0; run < runs; ++run)
        fastest = std::min(fastest, secondsOf(work));
    return fastest;
}

// The high-water mark of this process's resident memory. (getrusage's figure would carry the
// parent's peak over into a child started from it.)
long statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line looks like "VmHWM:   12345 kB". The field name is passed with its colon, cut off, and
    // the first word of the trimmed rest, 12345, is returned. A missing field or an unreadable
    // file gives 0.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

long peakKilobytes()
{
    return statusKilobytes("VmHWM:");
}

// The child: loads the file once and reports its peak memory before and after.
int measureLoadMemory(const char* path)
{
    QTemporaryDir dir;
    Settings settings(dir.filePath("settings.ini"));
    PersistenceStore store(settings, QString::fromLocal8Bit(path));
    // Read after the store is constructed and directly before the load, so that start-up costs do
    // not count towards the load.
    const long before = peakKilobytes();
    const LibraryScanData data = store.load();
    const long after = peakKilobytes();
    // The records must still be alive here, since this figure is what they keep resident once the
    // load's temporary memory is gone.
    const long kept = statusKilobytes("VmRSS:");
    // The order and types of these four numbers must match the sscanf in main.
    std::printf("%ld %ld %ld %lld\n", before, after, kept, static_cast<long long>(data.faces.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the library is built: otherwise the child's peak would already include a
    // whole library and hide that of the load.
    if (argc == 3 && std::strcmp(argv[1], "--load-memory") == 0)
        return measureLoadMemory(argv[2]);

    QTemporaryDir dir;
    const QString path = dir.filePath("scan-data.json");
    Settings settings(dir.filePath("settings.ini"));
    std::printf("building a library of %d photos, %d faces, %d people...\n", photoCount, faceCount, personCount);
    const LibraryScanData data = makeLibrary();

    PersistenceStore store(settings, path);
    // Besides being timed, this creates the file that the loads below, the QJsonDocument parses
    // and the child process read.
    const double save = best([&] { PersistenceStore::write(data, path); });
    // Encoding alone, streamed into a reused buffer as a save does.
    const double encode = best([&] { encodeJson(data, [](QByteArrayView) { return true; }); });
    const QByteArray bytes = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    const double megabytes = double(bytes.size()) / 1e6;

    // Dropping the previous run's result is not part of a load, on either side.
    std::optional<LibraryScanData> loaded;
    // Written out instead of calling best, because the reset must happen between runs but outside
    // the timed part.
    double load = 1e300;
    for (int run = 0; run < runs; ++run) {
        loaded.reset();
        load = std::min(load, secondsOf([&] { loaded = store.load(); }));
    }
    // Compares every run's final result with what was saved, so a fast but lossy load ends the
    // program before figures are printed.
    if (!loaded || !(*loaded == data) || loaded->faces.size() != faceCount) {
        std::fprintf(stderr, "the loaded data differs from the saved data\n");
        return 1;
    }
    // Frees the records so they do not take up memory during the QJsonDocument measurements.
    loaded.reset();

    // Outlives its timing loop: the last parsed tree is the ready-made one that the encode and
    // save measurements further down write out.
    QJsonDocument document;
    double qtLoad = 1e300;
    for (int run = 0; run < runs; ++run) {
        document = QJsonDocument();
        qtLoad = std::min(qtLoad, secondsOf([&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            document = QJsonDocument::fromJson(file.readAll());
        }));
    }
    if (document.isNull()) {
        std::fprintf(stderr, "QJsonDocument could not parse the file\n");
        return 1;
    }
    std::optional<LibraryScanData> qtRecords;
    double qtFullLoad = 1e300;
    for (int run = 0; run < runs; ++run) {
        qtRecords.reset();
        qtFullLoad = std::min(qtFullLoad, secondsOf([&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            qtRecords = fromQt(QJsonDocument::fromJson(file.readAll()).object());
        }));
    }
    // Only the number of faces is compared. Full equality could not be expected, as fromQt passes
    // the perceptual hash through a double, which rounds large values.
    if (qtRecords->faces.size() != faceCount) {
        std::fprintf(stderr, "the QJsonDocument records are incomplete\n");
        return 1;
    }
    qtRecords.reset();
    // A separate file, because the child still has to load the one the store wrote.
    const QString qtPath = dir.filePath("qt.json");
    // Building the tree is inside the timed work here, and QSaveFile replaces the target only at
    // commit, so that step is timed too.
    const double qtFullSave = best([&] {
        QSaveFile file(qtPath);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(toQt(data)).toJson(QJsonDocument::Compact));
        file.commit();
    });
    const double qtEncode = best([&] { document.toJson(QJsonDocument::Compact); });
    const double qtSave = best([&] {
        QSaveFile file(qtPath);
        file.open(QIODevice::WriteOnly);
        file.write(document.toJson(QJsonDocument::Compact));
        file.commit();
    });

    QProcess child;
    // Runs this same program in its memory mode. If it cannot start or prints nothing, the numbers
    // below stay 0 and the face count check ends the run with status 1.
    child.start(QString::fromLocal8Bit(argv[0]), {"--load-memory", path});
    child.waitForFinished(-1);
    long before = 0, after = 0, kept = 0;
    long long faces = 0;
    std::sscanf(child.readAllStandardOutput().constData(), "%ld %ld %ld %lld", &before, &after, &kept, &faces);
    // The kernel's kB are 1024 bytes, while the file size is in units of 1e6 bytes, so this
    // converts to the latter: a rise of 500,000 kB is 512 MB.
    const double peakMegabytes = double(after - before) * 1024.0 / 1e6;
    const double keptMegabytes = double(kept - before) * 1024.0 / 1e6;
    if (faces != faceCount) {
        std::fprintf(stderr, "the load measured apart read %lld faces of %d\n", faces, faceCount);
        return 1;
    }

    // The rates divide by the size of the store's file, for the QJsonDocument saves as well.
    // Ratios are the QJsonDocument time over the store's, so above 1 the store is faster: 2.0 s
    // against 0.25 s prints 8.0x.
    std::printf("file size:            %.1f MB\n", megabytes);
    std::printf("load (read, decode into records): %.3f s  %.0f MB/s\n", load, megabytes / load);
    std::printf("  QJsonDocument, records built:   %.3f s  %.0f MB/s   ratio %.1fx\n", qtFullLoad,
                megabytes / qtFullLoad, qtFullLoad / load);
    std::printf("  QJsonDocument, parse only:      %.3f s  %.0f MB/s   ratio %.1fx (lower bound)\n", qtLoad,
                megabytes / qtLoad, qtLoad / load);
    std::printf("save (encode, durable write):     %.3f s  %.0f MB/s\n", save, megabytes / save);
    std::printf("  QJsonDocument, tree built:      %.3f s  %.0f MB/s   ratio %.1fx\n", qtFullSave,
                megabytes / qtFullSave, qtFullSave / save);
    std::printf("  QJsonDocument, tree given:      %.3f s  %.0f MB/s   ratio %.1fx (lower bound)\n", qtSave,
                megabytes / qtSave, qtSave / save);
    std::printf("encode only (streamed): %.3f s  %.0f MB/s   QJsonDocument toJson only: %.3f s  %.0f MB/s   ratio %.1fx\n",
                encode, megabytes / encode, qtEncode, megabytes / qtEncode, qtEncode / encode);
    std::printf("peak memory of a load: %.1f MB above the process before it (%.2fx the file size; %lld faces); "
                "the loaded records keep %.1f MB\n",
                peakMegabytes, peakMegabytes / megabytes, faces, keptMegabytes);
    // The goals are not enforced: the status is 0 whatever the ratios, and a script has to read
    // them from the output.
    return 0;
}
