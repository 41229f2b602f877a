#include "ScanFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

const QString samples = QStringLiteral(TRELVANE_SOURCE_DIR "/.deps/_vladmandic_face-api/demo");

class EndToEnd : public ScanFixture {};

} // namespace

// The real networks on the face-api package's sample photos; skipped where the build has
// not generated the networks or the package is not unpacked.
TEST_F(EndToEnd, RealModelsFindPeopleAndFingerprintsInTheSamplePhotos)
{
    const QString networks = QCoreApplication::applicationDirPath();
    if (!QFile::exists(networks + "/FaceEmbedding.onnx") || !QFile::exists(samples + "/sample1.jpg"))
        GTEST_SKIP() << "face networks or sample photos not present";

    const QString folder = makeFolder("samples");
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(QFile::copy(samples + QStringLiteral("/sample%1.jpg").arg(i), folder + QStringLiteral("/sample%1.jpg").arg(i)));
    ASSERT_TRUE(QFile::copy(samples + "/sample1.jpg", folder + "/sample1 copy.jpg"));
    sources.append(folderSource(folder));
    storeSources(sources);

    auto& scan = startScanEngine(8);
    scan.setScanEnvironment({}); // the real networks
    // Real networks on a busy machine: allow far more than the usual wait.
    scan.startScan();
    ASSERT_TRUE(waitFor([&] { return !scan.isScanning(); }, 180000));
    ASSERT_TRUE(scan.statusText().startsWith("Scan complete.")) << scan.statusText().toStdString();

    const LibraryScanData& data = scan.scanData();
    EXPECT_EQ(scan.visiblePhotoCount(), 7);
    EXPECT_GE(data.faces.size(), 7);
    EXPECT_GE(scan.people().size(), 5);
    QSet<QUuid> personIds;
    for (const PersonRecord& person : data.persons) {
        personIds.insert(person.id);
        EXPECT_EQ(person.representativeEmbedding.size(), data.persons[0].representativeEmbedding.size());
    }
    for (const FaceRecord& face : data.faces)
        EXPECT_TRUE(personIds.contains(face.personID));
    for (auto it = data.assetInfo.cbegin(); it != data.assetInfo.cend(); ++it) {
        EXPECT_TRUE(it->perceptualHash && it->duplicateHash && it->pixelCount && it->fileSizeBytes)
            << it.key().toStdString();
    }

    // The copy's faces are the original's faces: each joins the person the original's did.
    QHash<QString, QList<QUuid>> personsOf;
    for (const FaceRecord& face : data.faces)
        personsOf[face.assetLocalIdentifier].append(face.personID);
    const QString original = "file:" + folder + "/sample1.jpg";
    const QString copy = "file:" + folder + "/sample1 copy.jpg";
    ASSERT_FALSE(personsOf[original].isEmpty());
    EXPECT_EQ(personsOf[copy], personsOf[original]);

    const auto exact = scan.duplicateGroups(FullLibraryScanViewModel::DuplicateMatchingCriteria::exactMatch);
    ASSERT_EQ(exact.size(), 1);
    EXPECT_EQ(exact[0].identifiers, QStringList({copy, original}));
    const auto similar = scan.duplicateGroups(FullLibraryScanViewModel::DuplicateMatchingCriteria::similarPhotos);
    ASSERT_GE(similar.size(), 1);
    EXPECT_TRUE(similar[0].identifiers.contains(copy) && similar[0].identifiers.contains(original));
}
