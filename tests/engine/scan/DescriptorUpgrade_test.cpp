#include "ScanFixture.h"

#include "services/analysis/FaceDescriptorVersion.h"
#include "services/storage/FaceDescriptorRecord.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

// Scan data as the program wrote it before it recorded the descriptor version: no record
// beside it, and embeddings of another kind (three numbers) than the analysis makes now.
// Alice has the faces of photos 1 and 65, which the analysis now finds to be one person,
// as it does for photos 2 and 66, which were Person 1 and Person 2. %1 is the folder.
const char* const oldScanData = R"({"schemaVersion":2,"persons":[
{"id":"0A0A0A0A-0000-4000-8000-000000000001","name":"Alice","representativeEmbedding":[0.25,0.5,0.75],"faceCount":2,"representativeAssetID":"file:%1/photo-65.png","representativeFaceBox":[[0.25,0.25],[0.5,0.5]]},
{"id":"0A0A0A0A-0000-4000-8000-000000000002","name":"Person 1","representativeEmbedding":[0.5,0.5,0.5],"faceCount":1,"representativeAssetID":"file:%1/photo-2.png","representativeFaceBox":[[0.25,0.25],[0.5,0.5]]},
{"id":"0A0A0A0A-0000-4000-8000-000000000003","name":"Person 2","representativeEmbedding":[0.75,0.5,0.25],"faceCount":1,"representativeAssetID":"file:%1/photo-66.png","representativeFaceBox":[[0.25,0.25],[0.5,0.5]]}],
"faces":[
{"id":"0B0B0B0B-0000-4000-8000-000000000001","personID":"0A0A0A0A-0000-4000-8000-000000000001","assetLocalIdentifier":"file:%1/photo-1.png","boundingBox":[[0.25,0.25],[0.5,0.5]]},
{"id":"0B0B0B0B-0000-4000-8000-000000000002","personID":"0A0A0A0A-0000-4000-8000-000000000001","assetLocalIdentifier":"file:%1/photo-65.png","boundingBox":[[0.25,0.25],[0.5,0.5]]},
{"id":"0B0B0B0B-0000-4000-8000-000000000003","personID":"0A0A0A0A-0000-4000-8000-000000000002","assetLocalIdentifier":"file:%1/photo-2.png","boundingBox":[[0.25,0.25],[0.5,0.5]]},
{"id":"0B0B0B0B-0000-4000-8000-000000000004","personID":"0A0A0A0A-0000-4000-8000-000000000003","assetLocalIdentifier":"file:%1/photo-66.png","boundingBox":[[0.25,0.25],[0.5,0.5]]}],
"scannedAssetIDs":["file:%1/photo-1.png","file:%1/photo-65.png","file:%1/photo-2.png","file:%1/photo-66.png"],
"assetInfo":{
"file:%1/photo-1.png":{"sourceLabel":"album","captureDate":700000001,"pixelWidth":16,"pixelHeight":12},
"file:%1/photo-65.png":{"sourceLabel":"album","captureDate":700000065,"pixelWidth":16,"pixelHeight":12},
"file:%1/photo-2.png":{"sourceLabel":"album","captureDate":700000002,"pixelWidth":16,"pixelHeight":12},
"file:%1/photo-66.png":{"sourceLabel":"album","captureDate":700000066,"pixelWidth":16,"pixelHeight":12}}})";

const QUuid aliceId(QStringLiteral("{0A0A0A0A-0000-4000-8000-000000000001}"));

// Where the old chain boxed the faces the fake analysis finds at (0.25, 0.25, 0.5, 0.5).
const QRectF oldBox(0.27, 0.23, 0.48, 0.5);

class DescriptorUpgrade : public ScanFixture {
protected:
    static QString id(const QString& folder, int name)
    {
        return QStringLiteral("file:%1/photo-%2.png").arg(folder).arg(name);
    }

    // Data of the old version: the given people with their photos (the fake analysis's
    // names), and photos without faces.
    LibraryScanData oldData(const QString& folder, const QList<std::pair<QString, QList<int>>>& people,
                            const QList<int>& facelessPhotos = {}) const
    {
        LibraryScanData data;
        data.faceDescriptorVersion.reset();
        for (const auto& [name, photos] : people) {
            const PersonRecord person = addPerson(data, name, id(folder, photos.first()), oldBox);
            for (int photo : photos) {
                addPhoto(data, id(folder, photo), QFileInfo(folder).fileName());
                addFace(data, person, id(folder, photo), oldBox);
            }
        }
        for (int photo : facelessPhotos)
            addPhoto(data, id(folder, photo), QFileInfo(folder).fileName());
        return data;
    }

    std::optional<int> recordedVersion() const
    {
        if (engine)
            engine->finishSaving();
        return FaceDescriptorRecord::read(scanDataFilePath());
    }

    static QSet<QString> photosOf(const LibraryScanData& data, const QUuid& personId)
    {
        QSet<QString> photos;
        for (const FaceRecord& face : data.faces)
            if (face.personID == personId)
                photos.insert(face.assetLocalIdentifier);
        return photos;
    }
    static const PersonRecord* named(const LibraryScanData& data, const QString& name)
    {
        for (const PersonRecord& person : data.persons)
            if (person.name == name)
                return &person;
        return nullptr;
    }
    static QStringList names(const LibraryScanData& data)
    {
        QStringList names;
        for (const PersonRecord& person : data.persons)
            names.append(person.name);
        return names;
    }
};

} // namespace

// Anna on photos 1, 65 and 129, which the new descriptors find alike, and on 2 and 3, whose
// people the user merged into her; photo 4, whose person the user deleted; Dan on 5 and 6,
// which the new descriptors find unlike. Photos 193 (like Anna's own) and 7 are new.
TEST_F(DescriptorUpgrade, NamesMergesAndDeletionsStayWhenEveryPhotoIsAnalysedAgain)
{
    const QString album = makeImageFolder("album", {1, 65, 129, 2, 3, 4, 5, 6, 193, 7});
    const LibraryScanData before = oldData(album, {{"Anna", {1, 65, 129, 2, 3}}, {"Dan", {5, 6}}}, {4});
    storeScanData(before);
    const QUuid anna = before.persons[0].id;
    const QUuid dan = before.persons[1].id;

    auto& scan = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(analyzer->started().size(), 10u) << "every photo, not only the new ones";

    const LibraryScanData after = storedScanData();
    EXPECT_EQ(names(after), QStringList({"Anna", "Dan", "Person 1"}));
    EXPECT_EQ(after.persons[0].id, anna);
    EXPECT_EQ(after.persons[1].id, dan);
    EXPECT_EQ(photosOf(after, anna), QSet<QString>({id(album, 1), id(album, 65), id(album, 129), id(album, 2),
                                                    id(album, 3), id(album, 193)}))
        << "the merge stays, and a new photo like her is matched against her new embedding";
    EXPECT_EQ(photosOf(after, dan), QSet<QString>({id(album, 5), id(album, 6)}));
    EXPECT_EQ(photosOf(after, after.persons[2].id), QSet<QString>({id(album, 7)}));
    EXPECT_EQ(after.faces.size(), 9) << "nobody on photo 4";
    for (const FaceRecord& face : after.faces)
        EXPECT_EQ(face.boundingBox, QRectF(0.25, 0.25, 0.5, 0.5)) << "every face found again is of the new version";
    for (const PersonRecord& person : after.persons)
        EXPECT_EQ(person.representativeEmbedding.size(), size_t(FakeAnalyzer::embeddingLength)) << person.name.toStdString();
    EXPECT_EQ(after.faceDescriptorVersion, kFaceDescriptorVersion);
    EXPECT_TRUE(after.photosToAnalyseAgain.isEmpty());
    EXPECT_EQ(recordedVersion(), kFaceDescriptorVersion);
    EXPECT_EQ(scan.statusText(), "Scan complete. 3 people found across 10 photos.");

    // The next start finds the data current: nothing is analysed again.
    analyzer = std::make_shared<FakeAnalyzer>();
    auto& again = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_TRUE(analyzer->started().empty());
    EXPECT_EQ(again.statusText(), "Nothing new to scan.");
    EXPECT_EQ(storedScanData(), after);
}

// The data says which version made it; the record beside it counts only for data written
// before the data carried it. No lost, damaged or stale record makes current data look old.
TEST_F(DescriptorUpgrade, OnlyDataOfAnotherVersionIsAnalysedAgain)
{
    const QString album = makeImageFolder("album", {1, 2});
    const QString record = FaceDescriptorRecord::pathBeside(scanDataFilePath());
    const QByteArray current = QByteArray::number(kFaceDescriptorVersion);
    struct Case {
        const char* name;
        std::optional<qint64> carried;   // the version the data carries
        std::optional<QByteArray> beside; // the record beside it
        bool analysedAgain;
    } cases[] = {
        {"written before the version was recorded", std::nullopt, std::nullopt, true},
        {"recorded beside by the previous chain", std::nullopt, "{\"faceDescriptorVersion\":2}", true},
        {"recorded beside by this chain", std::nullopt, "{\"faceDescriptorVersion\":" + current + "}", false},
        {"current, record deleted", kFaceDescriptorVersion, std::nullopt, false},
        {"current, record damaged", kFaceDescriptorVersion, "{\"faceDesc", false},
        {"current, record of the data before (a kill between the writes)", kFaceDescriptorVersion,
         "{\"faceDescriptorVersion\":2}", false},
        {"of the previous chain, whatever the record says", 2, "{\"faceDescriptorVersion\":" + current + "}", true},
    };
    for (const Case& c : cases) {
        engine.reset();
        LibraryScanData data = oldData(album, {{"Anna", {1}}, {"Person 1", {2}}});
        data.faceDescriptorVersion = c.carried;
        storeScanData(data);
        QFile::remove(record);
        if (c.beside) {
            QFile file(record);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.beside);
        }
        analyzer = std::make_shared<FakeAnalyzer>();
        startScanEngine();
        ASSERT_TRUE(runScanToEnd()) << c.name;
        EXPECT_EQ(analyzer->started().size(), c.analysedAgain ? 2u : 0u) << c.name;
        const LibraryScanData after = storedScanData();
        EXPECT_EQ(names(after), QStringList({"Anna", "Person 1"})) << c.name;
        EXPECT_EQ(after.faces.size(), 2) << c.name;
        if (c.analysedAgain) {
            EXPECT_EQ(after.faceDescriptorVersion, kFaceDescriptorVersion) << c.name;
            EXPECT_EQ(recordedVersion(), kFaceDescriptorVersion) << c.name;
        }
    }
}

// Photos of a source that is off while the data changes version wait in the data, across
// starts, until the source is back; only then is the version recorded as complete. Bob,
// meanwhile, has no embedding to match new faces against, as before; once his photo is
// analysed again a new photo of him is his.
TEST_F(DescriptorUpgrade, PhotosOfASourceThatWasOffAreAnalysedAgainWhenItIsBack)
{
    const QString home = makeImageFolder("home", {1, 65});
    const QString drive = makeImageFolder("drive", {10, 129});
    LibraryScanData before = oldData(home, {{"Anna", {1, 65}}});
    const QUuid anna = before.persons[0].id;
    const PersonRecord bob = addPerson(before, "Bob", id(drive, 10), oldBox);
    for (int photo : {10, 129}) {
        addPhoto(before, id(drive, photo), "drive");
        addFace(before, photo == 10 ? bob : before.persons[0], id(drive, photo), oldBox);
    }
    storeScanData(before);

    // The drive is unplugged.
    ASSERT_TRUE(QDir().rename(drive, drive + "-away"));
    startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    std::vector<int> started = analyzer->started();
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, std::vector<int>({1, 65}));
    LibraryScanData stored = storedScanData();
    EXPECT_EQ(stored.photosToAnalyseAgain, QSet<QString>({id(drive, 10), id(drive, 129)}));
    EXPECT_NE(recordedVersion(), kFaceDescriptorVersion) << "photos of the old version remain";
    EXPECT_EQ(names(stored), QStringList({"Anna", "Bob"}));
    EXPECT_EQ(photosOf(stored, bob.id), QSet<QString>({id(drive, 10)}));
    EXPECT_TRUE(named(stored, "Bob")->representativeEmbedding.empty());
    EXPECT_EQ(named(stored, "Anna")->faceCount, 2);

    // It is back at the next start, with a new photo of Bob at home.
    engine.reset();
    ASSERT_TRUE(QDir().rename(drive + "-away", drive));
    ASSERT_TRUE(namedImage(138).save(home + "/photo-138.png"));
    analyzer = std::make_shared<FakeAnalyzer>();
    startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    started = analyzer->started();
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started.back(), 138) << "photos analysed again go first";
    stored = storedScanData();
    EXPECT_EQ(names(stored), QStringList({"Anna", "Bob"}));
    EXPECT_EQ(photosOf(stored, bob.id), QSet<QString>({id(drive, 10), id(home, 138)}));
    EXPECT_EQ(photosOf(stored, anna), QSet<QString>({id(home, 1), id(home, 65), id(drive, 129)}));
    EXPECT_EQ(named(stored, "Anna")->faceCount, 3);
    EXPECT_TRUE(stored.photosToAnalyseAgain.isEmpty());
    EXPECT_EQ(recordedVersion(), kFaceDescriptorVersion);
}

// A photo moved within its source while it waits to be analysed again is taken over by the
// file the walk finds, and is analysed again there: Bob, on that photo alone, gets his
// embedding back, so a later photo of him is his and not a new person's.
TEST_F(DescriptorUpgrade, APhotoMovedBeforeItIsAnalysedAgainRebuildsItsPerson)
{
    const QString album = makeImageFolder("album", {1, 65, 10});
    LibraryScanData before = oldData(album, {{"Anna", {1, 65}}, {"Bob", {10}}});
    ScannedAssetInfo& moved = before.assetInfo[id(album, 10)];
    moved.duplicateHash = QStringLiteral("%1").arg(10, 64, 10, QLatin1Char('0'));
    recordFileFacts(moved, album + "/photo-10.png");
    storeScanData(before);
    const QUuid bob = before.persons[1].id;
    ASSERT_TRUE(QDir().mkpath(album + "/2019"));
    ASSERT_TRUE(QFile::rename(album + "/photo-10.png", album + "/2019/photo-10.png"));
    const QString movedId = fileId(album + "/2019/photo-10.png");

    startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    LibraryScanData stored = storedScanData();
    EXPECT_EQ(names(stored), QStringList({"Anna", "Bob"}));
    EXPECT_EQ(photosOf(stored, bob), QSet<QString>({movedId}));
    const PersonRecord* b = named(stored, "Bob");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->representativeEmbedding.size(), size_t(FakeAnalyzer::embeddingLength));
    EXPECT_EQ(b->faceCount, 1);
    EXPECT_EQ(b->representativeAssetID, movedId);
    EXPECT_EQ(b->representativeFaceBox, QRectF(0.25, 0.25, 0.5, 0.5)) << "his thumbnail follows his face";
    EXPECT_TRUE(stored.photosToAnalyseAgain.isEmpty());
    EXPECT_EQ(recordedVersion(), kFaceDescriptorVersion);

    // A new photo like his (the fake analysis's name 138 points where 10 does).
    engine.reset();
    ASSERT_TRUE(namedImage(138).save(album + "/photo-138.png"));
    startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    stored = storedScanData();
    EXPECT_EQ(names(stored), QStringList({"Anna", "Bob"}));
    EXPECT_EQ(photosOf(stored, bob), QSet<QString>({movedId, id(album, 138)}));
}

// A scan cut off keeps the photos it analysed; the next one analyses only the rest.
TEST_F(DescriptorUpgrade, AnInterruptedAnalysisKeepsWhatItSavedAndGoesOnWithTheRest)
{
    const QString folder = makeImageFolder("album", {1, 65, 2, 66, 3});
    {
        QFile file(makeFile("data/scan-data.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString::fromUtf8(oldScanData).arg(folder).toUtf8());
    }
    analyzer->gated = true;
    auto& scan = startScanEngine(2); // two at a time keeps the rest waiting
    scan.startScan();
    ASSERT_TRUE(waitFor([&] { return analyzer->started().size() == 2; }));
    EXPECT_TRUE(scan.statusText().contains("again for improved face recognition")) << scan.statusText().toStdString();

    // A checkpoint saves what the scan has so far.
    clock->advance(15);
    const int first = analyzer->started()[0];
    EXPECT_NE(first, 3) << "photos analysed again go first";
    analyzer->release(first);
    ASSERT_TRUE(waitFor([&] { return scan.scannedCount() == 1; }));
    ASSERT_TRUE(waitFor([&] { return analyzer->started().size() == 3; }));
    QStringList shown;
    for (const PersonRecord& person : scan.people())
        shown.append(person.name);
    EXPECT_EQ(shown, QStringList({"Alice", "Person 1", "Person 2"}));

    // The program ends in the middle.
    const std::shared_ptr<FakeAnalyzer> held = analyzer;
    engine.reset();
    for (int name : {1, 65, 2, 66, 3})
        held->release(name);

    const LibraryScanData stored = storedScanData();
    EXPECT_EQ(stored.faces.size(), 4);
    EXPECT_EQ(names(stored), QStringList({"Alice", "Person 1", "Person 2"}));
    EXPECT_EQ(stored.photosToAnalyseAgain.size(), 3);
    EXPECT_FALSE(stored.photosToAnalyseAgain.contains(id(folder, first)));
    EXPECT_NE(recordedVersion().value_or(kUnrecordedFaceDescriptorVersion), kFaceDescriptorVersion);

    // The next scan analyses the other three and the new photo.
    analyzer = std::make_shared<FakeAnalyzer>();
    startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(analyzer->started().size(), 4u);
    EXPECT_EQ(recordedVersion(), kFaceDescriptorVersion);
    const LibraryScanData after = storedScanData();
    EXPECT_EQ(photosOf(after, aliceId), QSet<QString>({id(folder, 1), id(folder, 65)}));
    EXPECT_EQ(names(after), QStringList({"Alice", "Person 1", "Person 2", "Person 3"}))
        << "Person 1 and Person 2 stay apart, though the new descriptors find them alike";
}
