/*
 * Runs the face embedding on demo photos and checks its shape, its stability and its errors. The
 * tests that read faces detect them in a photo, crop each box with a margin of 0.2 and embed the
 * crop; three of them then compare embeddings by cosine similarity. Their bounds rest on what the
 * networks really output, so a new model or another crop margin can move the scores. The last test
 * needs no photo: it points the service at folders whose networks are absent or damaged.
 */
#include "services/FaceFixtures.h"

#include "platform/face/FaceModelError.h"
#include "services/analysis/FaceDetectionService.h"
#include "services/analysis/FaceEmbeddingService.h"
#include "services/analysis/FaceMatching.h"
#include "services/analysis/ImageAnalysis.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QPainter>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>

namespace {

// The constant the calibration appends to every descriptor.
double calibratedConstant()
{
    // The path is fixed at compile time to the source tree. The result is -1 both when the file
    // can't be opened and when "c" is missing or not a number.
    QFile file(QStringLiteral(TRELVANE_SOURCE_DIR "/models/calibration.json"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("c")).toDouble(-1);
}

// The face's box moved by a fraction of its size.
QRectF shifted(const QRectF& box, double dx, double dy)
{
    // The shift is relative to the box, not the photo: dx = 0.05 on a box 0.2 wide moves it by
    // 0.01 of the photo's width.
    return box.translated(dx * box.width(), dy * box.height());
}

} // namespace

TEST(FaceEmbedding, IsTheCentredUnitDescriptorWithTheConstantAppended)
{
    const FaceEmbeddingService service;
    const QImage photo = demoPhoto(1);
    const auto faces = FaceDetectionService().detectFacesNow(photo);
    ASSERT_FALSE(faces.empty());
    const auto embedding = service.embeddingNow(*cropFace(photo, faces[0].boundingBox, 0.2));
    // 128 descriptor values and one constant. The size is asserted first because the lines below
    // index up to 128.
    ASSERT_EQ(embedding.size(), 129u);
    // Only the descriptor has unit length, so the constant at index 128 stays out of the sum. The
    // sum is kept in double so that rounding stays far below the tolerance of 1e-5.
    double squares = 0;
    for (size_t i = 0; i < 128; ++i)
        squares += double(embedding[i]) * embedding[i];
    EXPECT_NEAR(squares, 1.0, 1e-5);
    EXPECT_NEAR(embedding[128], calibratedConstant(), 1e-6);
}

// The fixed matching rule must keep one person's face together under the small shifts a
// detector makes, and keep different people apart.
TEST(FaceEmbedding, SameFaceUnderSmallShiftsScoresFarAboveDifferentPeople)
{
    const FaceEmbeddingService service;
    const FaceDetectionService detection;
    std::vector<std::vector<std::vector<float>>> people; // per face: embeddings of its shifted crops
    for (int n : {1, 4}) {
        const QImage photo = demoPhoto(n);
        for (const auto& face : detection.detectFacesNow(photo)) {
            std::vector<std::vector<float>> crops;
            // The unshifted crop must come first: it is the reference that the shifted ones, and
            // the other people, are compared with below.
            for (auto [dx, dy] : {std::pair{0.0, 0.0}, {0.05, 0.0}, {-0.05, 0.03}, {0.0, -0.05}})
                crops.push_back(service.embeddingNow(*cropFace(photo, shifted(face.boundingBox, dx, dy), 0.2)));
            people.push_back(std::move(crops));
        }
    }
    // Pins the number of faces in the two photos together. Without it, a detector that found
    // nothing would leave both loops idle and the starting values 1 and -1 would pass every check.
    ASSERT_EQ(people.size(), 7u);
    float sameLowest = 1;
    float differentHighest = -1;
    for (size_t a = 0; a < people.size(); ++a) {
        // Crop 0 is compared with its own shifted versions from index 1 on. Across people only the
        // unshifted crops are compared, each pair once: 7 faces give 21 pairs.
        for (size_t i = 1; i < people[a].size(); ++i)
            sameLowest = std::min(sameLowest, cosineSimilarity(people[a][0], people[a][i]));
        for (size_t b = a + 1; b < people.size(); ++b)
            differentHighest = std::max(differentHighest, cosineSimilarity(people[a][0], people[b][0]));
    }
    EXPECT_GE(sameLowest, 0.75f) << differentHighest;
    EXPECT_LT(differentHighest, 0.72f) << sameLowest;
    // Stricter than the two bounds above, which alone would allow a gap of about 0.03: a lowest
    // score of 0.75 needs a highest one below 0.55.
    EXPECT_GT(sameLowest - differentHighest, 0.2f);
}

// A head tilted to one side is still the same face: the embedding reads it with the eyes
// level, so turning the photo barely moves it.
TEST(FaceEmbedding, AFaceTurnedInThePhotoKeepsItsEmbedding)
{
    const FaceEmbeddingService service;
    const FaceDetectionService detection;
    const QImage photo = demoPhoto(4);
    const auto faces = detection.detectFacesNow(photo);
    ASSERT_FALSE(faces.empty());
    for (const double degrees : {-25.0, 20.0}) {
        for (size_t i = 0; i < faces.size(); ++i) {
            const QRectF box = faces[i].boundingBox;
            // The box is a fraction of the photo with its origin at the bottom left, while the
            // painter counts rows from the top, hence 1 - y: a centre at 0.75 lies a quarter of
            // the height down.
            const QPointF centre(box.center().x() * photo.width(), (1 - box.center().y()) * photo.height());
            QImage turned(photo.size(), QImage::Format_RGB32);
            // A new QImage holds uninitialised pixels, and the turned photo leaves the corners
            // uncovered.
            turned.fill(Qt::gray);
            QPainter painter(&turned);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // The painter applies these steps to a point in reverse: the face's centre goes to the
            // origin, is turned there and comes back. That fixes the centre, which the search
            // below relies on.
            painter.translate(centre);
            painter.rotate(degrees);
            painter.translate(-centre);
            painter.drawImage(0, 0, photo);
            // The painter has to let go of the image before the detector reads it.
            painter.end();

            // The same face in the turned photo: the one whose centre stayed put.
            const auto found = detection.detectFacesNow(turned);
            const auto same = std::min_element(found.begin(), found.end(), [&](const auto& a, const auto& b) {
                return QLineF(a.boundingBox.center(), box.center()).length() < QLineF(b.boundingBox.center(), box.center()).length();
            });
            // min_element returns end() for an empty list, so this also catches a photo in which
            // no face was found, before same is dereferenced.
            ASSERT_NE(same, found.end());
            const float similarity = cosineSimilarity(service.embeddingNow(*cropFace(photo, box, 0.2)),
                                                      service.embeddingNow(*cropFace(turned, same->boundingBox, 0.2)));
            EXPECT_GE(similarity, 0.9f) << "face " << i << " turned " << degrees;
        }
    }
}

// Read with its mirror image, a face gives the same embedding whichever way it looks; read
// once, its mirror image is a noticeably different reading.
TEST(FaceEmbedding, ReadWithItsMirrorImageAFaceDoesNotDependOnWhichWayItLooks)
{
    AlignedFaceEmbedder embedder;
    const QImage photo = demoPhoto(1);
    const auto faces = FaceDetectionService().detectFacesNow(photo);
    ASSERT_FALSE(faces.empty());
    double onceTotal = 0, bothTotal = 0;
    for (const auto& face : faces) {
        const cv::Mat crop = rgbPixels(*cropFace(photo, face.boundingBox, 0.2));
        cv::Mat mirrored;
        // Flip code 1 swaps left and right; 0 would turn the crop upside down.
        cv::flip(crop, mirrored, 1);
        const float once = cosineSimilarity(embedder.embed(crop), embedder.embed(mirrored));
        const float both = cosineSimilarity(embedder.embedWithMirror(crop), embedder.embedWithMirror(mirrored));
        // Not quite 1: the landmarks found in the mirrored crop are not exactly mirrored.
        EXPECT_GT(both, 0.985f);
        // Holds for each face on its own; the average gap is checked after the loop, where a
        // single face with a small gain does not decide.
        EXPECT_LT(once, both);
        onceTotal += once;
        bothTotal += both;
    }
    EXPECT_GT((bothTotal - onceTotal) / double(faces.size()), 0.02);
}

TEST(FaceEmbedding, ConcurrentAndAsynchronousCallsGiveTheSameResultsAsSequentialOnes)
{
    const FaceEmbeddingService service;
    const QImage photo = demoPhoto(5);
    const auto faces = FaceDetectionService().detectFacesNow(photo);
    std::vector<QImage> crops;
    for (const auto& face : faces)
        crops.push_back(*cropFace(photo, face.boundingBox, 0.2));
    std::vector<std::vector<float>> sequential;
    for (const QImage& crop : crops)
        sequential.push_back(service.embeddingNow(crop));
    // The calls run on the thread pool and share one service. blockingMapped returns results in
    // input order, so index i means the same crop in both lists.
    const QList<std::vector<float>> concurrent =
        QtConcurrent::blockingMapped<QList<std::vector<float>>>(crops, [&](const QImage& crop) {
            return service.embeddingNow(crop);
        });
    ASSERT_EQ(size_t(concurrent.size()), sequential.size());
    // Compared exactly rather than within a tolerance: threads that disturbed each other's state
    // could change only the last digits.
    for (size_t i = 0; i < sequential.size(); ++i)
        EXPECT_EQ(concurrent[qsizetype(i)], sequential[i]) << i;
    // waitFor runs an event loop until the coroutine is done, so the test itself can stay an
    // ordinary function.
    EXPECT_EQ(QCoro::waitFor(service.embedding(crops.front())), sequential.front());
}

TEST(FaceEmbedding, MissingOrCorruptModelIsAnErrorWithTheFileName)
{
    QTemporaryDir folder;
    // Caught by hand instead of with EXPECT_THROW, because the message must be read too.
    try {
        FaceEmbeddingService service(folder.path());
        FAIL() << "no error";
    } catch (const FaceModelError& e) {
        EXPECT_TRUE(e.message().contains("FaceEmbedding.onnx")) << e.what();
    }

    // Garbage where every network should be, and a truncated real network.
    for (const char* name : {"FaceEmbedding.onnx", "FaceDetector.onnx", "FaceLandmarks68.onnx"}) {
        // The file is closed at the end of each pass, so its bytes are on disk before the service
        // reads them.
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a network");
    }
    // The error must come from the constructor, not from the first face embedded.
    EXPECT_THROW(FaceEmbeddingService(folder.path()), FaceModelError);

    QFile real(OnnxNetwork::pathFor("FaceEmbedding.onnx"));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    QFile truncated(folder.filePath("FaceEmbedding.onnx"));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    truncated.write(real.read(real.size() / 2));
    // Closed explicitly because the service reads the file while this object is still alive;
    // unflushed bytes would otherwise be missing from it.
    truncated.close();
    EXPECT_THROW(FaceEmbeddingService(folder.path()), FaceModelError);
}
