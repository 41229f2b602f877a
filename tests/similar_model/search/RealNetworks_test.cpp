/*
 * Runs a library scan and then a face search with the real networks over sample photos copied into
 * a temporary folder. The scan has to finish first, because the search matches its query against
 * the people and faces the scan stored. One sample is present twice, which gives a known answer
 * without fixing exact scores: the query must find itself and its copy, equally well.
 */
#include "similar_model/SimilarFixture.h"

#include <QCoreApplication>
#include <QFile>

namespace {

const QString samples = QStringLiteral(TRELVANE_SOURCE_DIR "/.deps/_vladmandic_face-api/demo");

class RealNetworks : public SimilarFixture {};

} // namespace

// The real networks on the face-api package's sample photos; skipped where the build has
// not generated the networks or the package is not unpacked.
TEST_F(RealNetworks, ASamplePhotoFindsItselfAndItsCopyInAScannedLibrary)
{
    // The networks are looked for beside the test executable.
    const QString networks = QCoreApplication::applicationDirPath();
    if (!QFile::exists(networks + "/FaceEmbedding.onnx") || !QFile::exists(samples + "/sample1.jpg"))
        GTEST_SKIP() << "face networks or sample photos not present";

    const QString folder = makeFolder(QStringLiteral("samples"));
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(QFile::copy(samples + QStringLiteral("/sample%1.jpg").arg(i),
                                folder + QStringLiteral("/sample%1.jpg").arg(i)));
    // Same bytes under another name, so both files must get the same score.
    ASSERT_TRUE(QFile::copy(samples + "/sample1.jpg", folder + "/sample1 copy.jpg"));
    storeSources({folderSource(folder)});

    FullLibraryScanViewModel::Collaborators with = collaborators();
    with.photoLibrary = std::make_shared<PhotoLibraryService>(library);
    with.desktop = desktop;
    FullLibraryScanViewModel& scan = start(with);
    scan.startScan();
    // Real networks on a busy machine: allow far more than the usual wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scan.isScanning(); }, 180000));
    ASSERT_TRUE(scan.statusText().startsWith("Scan complete.")) << scan.statusText().toStdString();

    SimilarFacesViewModel::Environment environment; // the installed networks
    environment.photoLibrary = std::make_shared<PhotoLibraryService>(library);
    model = std::make_unique<SimilarFacesViewModel>(scan, *settings, environment);
    ASSERT_TRUE(finish(model->search(folder + "/sample1.jpg"), 180000));

    ASSERT_TRUE(model->matchedPersonName().has_value()) << model->statusText().toStdString();
    // Results are keyed by "file:" and the path, so the expected identifiers are built the same
    // way.
    const QString original = "file:" + folder + "/sample1.jpg";
    const QString copy = "file:" + folder + "/sample1 copy.jpg";
    QHash<QString, double> scores;
    for (const auto& result : model->allResults())
        scores.insert(result.id, result.similarity);
    // Checked before the lookups below, since operator[] on a QHash inserts 0 for a missing key
    // and two missing photos would then compare as equal.
    ASSERT_TRUE(scores.contains(original) && scores.contains(copy));
    EXPECT_GT(scores[original], 0.95);
    EXPECT_DOUBLE_EQ(scores[original], scores[copy]);
    EXPECT_TRUE(model->statusText().endsWith(QStringLiteral(" found."))) << model->statusText().toStdString();
}
