#include "ScanFixture.h"

#include "services/analysis/FaceDescriptorVersion.h"
#include "services/storage/FaceDescriptorRecord.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>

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

class DescriptorUpgrade : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        folder = makeImageFolder("album", {1, 65, 2, 66, 3});
        QFile file(makeFile("data/scan-data.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString::fromUtf8(oldScanData).arg(folder).toUtf8());
    }

    QString id(int name) const { return QStringLiteral("file:%1/photo-%2.png").arg(folder).arg(name); }

    std::optional<int> recordedVersion() const
    {
        if (engine)
            engine->finishSaving();
        return FaceDescriptorRecord::read(scanDataFilePath());
    }

    QStringList photosOf(const LibraryScanData& data, const QUuid& personId) const
    {
        QStringList photos;
        for (const FaceRecord& face : data.faces)
            if (face.personID == personId)
                photos.append(face.assetLocalIdentifier);
        photos.sort();
        return photos;
    }

    QString folder;
};

} // namespace

TEST_F(DescriptorUpgrade, ScanDataOfTheOldVersionIsAnalysedAgainOnceAndKeepsItsNames)
{
    static_assert(kFaceDescriptorVersion != kUnrecordedFaceDescriptorVersion);
    auto& scan = startScanEngine();
    ASSERT_EQ(scan.people().size(), 3) << "the old people are shown until a scan replaces them";
    const LibraryScanData before = scan.scanData();

    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(analyzer->started().size(), 5u) << "every photo, not only the new one";

    const LibraryScanData after = storedScanData();
    EXPECT_EQ(recordedVersion(), kFaceDescriptorVersion);
    EXPECT_EQ(after.scannedAssetIDs.size(), 5);
    for (int name : {1, 65, 2, 66})
        EXPECT_EQ(after.assetInfo.value(id(name)).captureDate, scan.scanData().assetInfo.value(id(name)).captureDate);
    ASSERT_EQ(after.faces.size(), 5);
    for (const FaceRecord& face : after.faces)
        EXPECT_FALSE(before.faces.contains(face)) << "no face of the old version is left";
    for (const PersonRecord& person : after.persons)
        EXPECT_EQ(person.representativeEmbedding.size(), size_t(FakeAnalyzer::embeddingLength)) << person.name.toStdString();

    // People are made in the order results arrive; their names do not depend on it.
    QHash<QString, PersonRecord> byName;
    for (const PersonRecord& person : after.persons)
        byName.insert(person.name, person);
    ASSERT_EQ(byName.keys().size(), 3);
    EXPECT_EQ(byName.value("Alice").id, aliceId);
    EXPECT_EQ(photosOf(after, aliceId), QStringList({id(1), id(65)}));
    EXPECT_EQ(byName.value("Alice").representativeAssetID, id(65));
    // Person 1 and Person 2 were one person split in two: the first keeps the name.
    EXPECT_EQ(byName.value("Person 1").id, QUuid(QStringLiteral("{0A0A0A0A-0000-4000-8000-000000000002}")));
    EXPECT_EQ(photosOf(after, byName.value("Person 1").id), QStringList({id(2), id(66)}));
    EXPECT_EQ(photosOf(after, byName.value("Person 2").id), QStringList({id(3)})) << "numbered after the names kept";
    EXPECT_EQ(scan.statusText(), "Scan complete. 3 people found across 5 photos.");

    // The next start finds the data current: nothing is analysed again.
    analyzer = std::make_shared<FakeAnalyzer>();
    auto& again = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_TRUE(analyzer->started().empty());
    EXPECT_EQ(again.statusText(), "Nothing new to scan.");
    EXPECT_EQ(storedScanData(), after);
}

// Scan data whose faces the previous chain (version 2: no turning level, no second landmark
// pass) made, with its version recorded beside it, is analysed again in full too.
TEST_F(DescriptorUpgrade, ScanDataRecordedByThePreviousChainIsAnalysedAgain)
{
    constexpr int previousVersion = 2;
    static_assert(kFaceDescriptorVersion != previousVersion);
    ASSERT_TRUE(FaceDescriptorRecord::write(scanDataFilePath(), previousVersion).isEmpty());
    auto& scan = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(analyzer->started().size(), 5u) << "every photo, not only the new one";
    EXPECT_EQ(recordedVersion(), kFaceDescriptorVersion);
    EXPECT_EQ(photosOf(storedScanData(), aliceId), QStringList({id(1), id(65)}));
    EXPECT_EQ(scan.statusText(), "Scan complete. 3 people found across 5 photos.");
}

TEST_F(DescriptorUpgrade, AnInterruptedAnalysisShowsTheOldPeopleAndStaysOld)
{
    analyzer->gated = true;
    auto& scan = startScanEngine(2); // two at a time keeps the rest waiting
    scan.startScan();
    ASSERT_TRUE(waitFor([&] { return analyzer->started().size() == 2; }));
    EXPECT_TRUE(scan.statusText().contains("the people shown are from the previous scan"))
        << scan.statusText().toStdString();

    // A checkpoint saves what the scan has so far.
    clock->advance(15);
    const int first = analyzer->started()[0];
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
    EXPECT_EQ(stored.faces.size(), 4) << "the old faces, not a mix of old and new";
    EXPECT_EQ(stored.persons.size(), 3);
    EXPECT_NE(recordedVersion().value_or(kUnrecordedFaceDescriptorVersion), kFaceDescriptorVersion);

    // The next scan starts over and analyses everything again.
    analyzer = std::make_shared<FakeAnalyzer>();
    startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    EXPECT_EQ(analyzer->started().size(), 5u);
    EXPECT_EQ(recordedVersion(), kFaceDescriptorVersion);
    EXPECT_EQ(photosOf(storedScanData(), aliceId).size(), 2);
}
