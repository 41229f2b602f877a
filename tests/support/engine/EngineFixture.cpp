/*
 * Gives each test its own temporary folder, settings and fakes, and builds the engine over them on
 * request. A test first writes sources and scan data through the stores, then calls start(), which
 * hands the engine the same settings and fake objects the test holds. Reading scan data back first
 * lets a running engine finish saving, so the file reflects its latest state.
 */
#include "engine/EngineFixture.h"

#include "platform/settings/SettingsKeys.h"
#include "services/storage/PersistenceStore.h"
#include "services/storage/ScanSourceStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

void EngineFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    settings = std::make_shared<Settings>(dir.filePath(QStringLiteral("settings.conf")));
    clock = std::make_shared<FakeClock>();
    chooser = std::make_shared<FakeFolderChooser>();
    access = std::make_shared<FakeFolderAccess>();
    // No volume root unless a test sets one, so the machine's own mounts never matter.
    volumesRoot = dir.filePath(QStringLiteral("no-volumes"));
}

void EngineFixture::TearDown()
{
    // The engine goes while the temporary folder, the fakes and any members of a derived fixture
    // still exist.
    engine.reset();
}

QString EngineFixture::makeFolder(const QString& relativePath) const
{
    const QString path = dir.filePath(relativePath);
    QDir().mkpath(path);
    return path;
}

// An existing file at this path is emptied, because WriteOnly truncates.
QString EngineFixture::makeFile(const QString& relativePath) const
{
    const QString path = dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

// The name is the folder's last path part, so /tmp/x/Photos is called "Photos". The id is new on
// each call, even for the same folder.
FolderSource EngineFixture::folderSource(const QString& folder, bool enabled)
{
    FolderSource source;
    source.id = QUuid::createUuid();
    source.name = QFileInfo(folder).fileName();
    source.bookmarkData = folder.toUtf8();
    source.isEnabled = enabled;
    return source;
}

void EngineFixture::storeSources(const QList<FolderSource>& sources)
{
    ScanSourceStore(*settings, SettingsKeys::folderSources).save(sources);
}

void EngineFixture::storeScanData(const LibraryScanData& data)
{
    // A running engine's own saves land first, so they cannot overwrite what is stored here.
    if (engine)
        engine->finishSaving();
    PersistenceStore(*settings, scanDataFilePath()).save(data);
}

LibraryScanData EngineFixture::storedScanData() const
{
    // Saves still pending in the engine reach the file before it is read.
    if (engine)
        engine->finishSaving();
    return PersistenceStore(*settings, scanDataFilePath()).load();
}

QString EngineFixture::scanDataFilePath() const
{
    return dir.filePath(QStringLiteral("data/scan-data.json"));
}

bool EngineFixture::scanDataFileExists() const
{
    if (engine)
        engine->finishSaving();
    return QFile::exists(scanDataFilePath());
}

// The pointers are shared, so a fake changed later still affects the running engine. volumesRoot
// is copied here, so a test sets it before start().
FullLibraryScanViewModel::Collaborators EngineFixture::collaborators() const
{
    FullLibraryScanViewModel::Collaborators c;
    c.settings = settings;
    c.clock = clock;
    c.folderChooser = chooser;
    c.folderAccess = access;
    c.volumesRoot = volumesRoot;
    c.scanDataFile = scanDataFilePath();
    return c;
}

FullLibraryScanViewModel& EngineFixture::start()
{
    return start(collaborators());
}

FullLibraryScanViewModel& EngineFixture::start(FullLibraryScanViewModel::Collaborators with)
{
    // The old engine is destroyed before the new one is built, so two never work on the same files
    // at once. References from an earlier start() dangle after this.
    engine.reset();
    engine = std::make_unique<FullLibraryScanViewModel>(std::move(with));
    return *engine;
}

void EngineFixture::addPhoto(LibraryScanData& data, const QString& identifier, const QString& label,
                             std::optional<Date> captureDate)
{
    data.scannedAssetIDs.insert(identifier);
    ScannedAssetInfo info;
    info.sourceLabel = label;
    info.captureDate = captureDate;
    data.assetInfo.insert(identifier, info);
}

// Reads the file as it is now, so its content has to be written first: straight after makeFile the
// size is 0.
void recordFileFacts(ScannedAssetInfo& info, const QString& path)
{
    const QFileInfo file(path);
    info.fileSizeBytes = file.size();
    info.captureDate = Date::fromDateTime(file.lastModified());
}

// Adds only the person; its face count of 1 needs a matching addFace, which takes the returned
// copy for its id. Every person gets the same embedding, so tests that compare embeddings have to
// change it in `data`.
PersonRecord EngineFixture::addPerson(LibraryScanData& data, const QString& name, const QString& representative,
                                       std::optional<QRectF> box)
{
    PersonRecord person;
    person.id = QUuid::createUuid();
    person.name = name;
    person.faceCount = 1;
    person.representativeEmbedding = {1.0f, 0.0f};
    person.representativeAssetID = representative;
    person.representativeFaceBox = box;
    data.persons.append(person);
    return person;
}

void EngineFixture::addFace(LibraryScanData& data, const PersonRecord& person, const QString& photo,
                                   std::optional<QRectF> box)
{
    FaceRecord face;
    face.id = QUuid::createUuid();
    face.personID = person.id;
    face.assetLocalIdentifier = photo;
    face.boundingBox = box;
    data.faces.append(face);
}

// A task already done returns true without running any events. The final check asks the task
// rather than the deadline, so one that finishes in the last round still counts.
bool EngineFixture::finishes(QCoro::Task<>& task, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!task.isReady() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return task.isReady();
}
