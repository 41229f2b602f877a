#include "ScanFixture.h"

#include "platform/photos/DirectoryPhotoLibrary.h"
#include "services/FaceFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Faces that fill the whole picture, as in a profile picture or an ID photo, scanned by
// the real networks. Skipped where the build has no networks or the demo photos are absent.
class CloseUps : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        closeUps = demoCloseUps();
        if (!QFile::exists(QCoreApplication::applicationDirPath() + "/FaceEmbedding.onnx") || closeUps.isEmpty())
            GTEST_SKIP() << "face networks or demo photos not present";
    }

    // Writes every close-up into the folder as a PNG; their file names, in order.
    QStringList writeCloseUps(const QString& folder) const
    {
        QStringList names;
        for (qsizetype i = 0; i < closeUps.size(); ++i) {
            names.append(QStringLiteral("close-up %1.png").arg(i + 1));
            EXPECT_TRUE(closeUps[i].save(folder + "/" + names.last()));
        }
        return names;
    }

    // Scans with the real networks and gives the number of faces stored for each photo.
    QHash<QString, int> scanFaceCounts()
    {
        auto& scan = startScanEngine(4);
        scan.setScanEnvironment({}); // the real networks
        scan.startScan();
        EXPECT_TRUE(waitFor([&] { return !scan.isScanning(); }, 180000));
        EXPECT_TRUE(scan.statusText().startsWith("Scan complete.")) << scan.statusText().toStdString();
        QHash<QString, int> faces;
        for (const QString& id : scan.scanData().scannedAssetIDs)
            faces[id];
        for (const FaceRecord& face : scan.scanData().faces)
            ++faces[face.assetLocalIdentifier];
        return faces;
    }

    QList<QImage> closeUps;
};

} // namespace

TEST_F(CloseUps, EachGetsItsFaceFromAFolder)
{
    const QString folder = makeFolder("profile pictures");
    const QStringList names = writeCloseUps(folder);
    sources.append(folderSource(folder));
    storeSources(sources);

    const QHash<QString, int> faces = scanFaceCounts();
    ASSERT_EQ(faces.size(), names.size());
    for (const QString& name : names)
        EXPECT_EQ(faces.value(fileId(folder + "/" + name)), 1) << name.toStdString();
}

TEST_F(CloseUps, EachGetsItsFaceFromThePhotoLibrary)
{
    const QString root = makeFolder("Photos Library.photoslibrary");
    const QStringList names = writeCloseUps(root);
    photoLibrary = std::make_shared<PhotoLibraryService>(
        std::make_shared<DirectoryPhotoLibrary>(root, dir.filePath("library-index.bin")));
    settings->setBool(QStringLiteral("Trelvane.photosLibraryEnabled"), true);

    const QHash<QString, int> faces = scanFaceCounts();
    ASSERT_EQ(faces.size(), names.size());
    for (const QString& name : names)
        EXPECT_EQ(faces.value("photos:" + name), 1) << name.toStdString();
}
