#include "services/FaceFixtures.h"

#include "platform/face/FaceModelError.h"
#include "services/analysis/FaceDetectionService.h"
#include "services/analysis/FaceEmbeddingService.h"
#include "services/analysis/ImageAnalysis.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// QCoro::waitFor never returns for a task that throws, so the error is caught in a task.
// Faces wide enough for the analysis to keep (40 pixels); smaller finds do not count.
int analysedFaces(const std::vector<FaceObservation>& faces, const QImage& image)
{
    return int(std::count_if(faces.begin(), faces.end(),
                             [&](const FaceObservation& f) { return f.detectorBox.width() * image.width() >= 40; }));
}

QCoro::Task<bool> throwsModelError(QCoro::Task<std::vector<FaceObservation>> task)
{
    try {
        co_await std::move(task);
    } catch (const FaceModelError&) {
        co_return true;
    }
    co_return false;
}

} // namespace

TEST(FaceDetection, FindsEveryFaceOfTheDemoPhotosThatTheAnalysisKeepsAndNothingElse)
{
    const FaceDetectionService service;
    const int expected[] = {3, 3, 3, 4, 5, 4};
    for (int n = 1; n <= 6; ++n) {
        const QImage photo = demoPhoto(n);
        ASSERT_FALSE(photo.isNull()) << demoPhotoPath(n).toStdString();
        const auto faces = service.detectFacesNow(photo);
        EXPECT_EQ(analysedFaces(faces, photo), expected[n - 1]) << "sample" << n;
        for (const auto& face : faces) {
            // Normalised, and wholly inside the photo for these well-framed faces.
            EXPECT_GT(face.boundingBox.width(), 0.0) << "sample" << n;
            EXPECT_TRUE(QRectF(0, 0, 1, 1).contains(face.boundingBox)) << "sample" << n;
        }
    }
}

TEST(FaceDetection, FindsTheFaceThatFillsAPicture)
{
    const FaceDetectionService service;
    const QList<QImage> closeUps = demoCloseUps();
    ASSERT_FALSE(closeUps.isEmpty());
    for (qsizetype i = 0; i < closeUps.size(); ++i) {
        const auto faces = service.detectFacesNow(closeUps[i]);
        ASSERT_EQ(faces.size(), 1u) << "close-up " << i;
        // Each face was cut out around its centre and is about two thirds of the picture wide.
        const QPointF centre = faces[0].boundingBox.center();
        EXPECT_NEAR(centre.x(), 0.5, 0.08) << "close-up " << i;
        EXPECT_NEAR(centre.y(), 0.5, 0.08) << "close-up " << i;
        EXPECT_GT(faces[0].boundingBox.width(), 0.4) << "close-up " << i;
        EXPECT_GT(faces[0].detectorBox.width(), 0.4) << "close-up " << i;
    }
}

TEST(FaceDetection, BoxesUseTheBottomLeftOrigin)
{
    const FaceDetectionService service;
    const QImage photo = demoPhoto(2);
    const auto upright = service.detectFacesNow(photo);
    const QImage doubled = photo.copy(0, 0, photo.width(), photo.height() * 2);
    const auto lowerHalf = service.detectFacesNow(doubled);
    ASSERT_EQ(analysedFaces(upright, photo), 3);
    // With as much black below the photo, its faces are in the upper half: y grows upward.
    // The faces are smaller against the taller image and must still be found.
    ASSERT_EQ(analysedFaces(lowerHalf, doubled), 3);
    for (const auto& face : lowerHalf)
        EXPECT_GT(face.boundingBox.y(), 0.5);
}

TEST(FaceDetection, AnImageWithoutFacesGivesAnEmptyListInBothForms)
{
    const FaceDetectionService service;
    QImage blank(640, 480, QImage::Format_ARGB32_Premultiplied);
    blank.fill(QColor(90, 140, 200));
    EXPECT_TRUE(service.detectFacesNow(blank).empty());
    EXPECT_TRUE(QCoro::waitFor(service.detectFaces(blank)).empty());
    EXPECT_TRUE(service.detectFacesNow(QImage()).empty());
}

TEST(FaceDetection, AsynchronousFormGivesTheSameFaces)
{
    const FaceDetectionService service;
    const QImage photo = demoPhoto(3);
    const auto now = service.detectFacesNow(photo);
    const auto later = QCoro::waitFor(service.detectFaces(photo));
    ASSERT_EQ(later.size(), now.size());
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(later[i].boundingBox, now[i].boundingBox);
}

TEST(FaceDetection, MissingModelIsThrownByBothForms)
{
    QTemporaryDir empty;
    const FaceDetectionService service(empty.path());
    const QImage photo = demoPhoto(1);
    try {
        service.detectFacesNow(photo);
        FAIL() << "no error";
    } catch (const FaceModelError& e) {
        EXPECT_TRUE(e.message().contains("FaceDetector.onnx")) << e.what();
    }
    EXPECT_TRUE(QCoro::waitFor(throwsModelError(service.detectFaces(photo))));
}

TEST(FaceDetection, AlignedBoxPaddedByTheAnalysisMarginIsTheFaceSquare)
{
    FaceLandmarksNetwork::Points points;
    for (int i = 0; i < 68; ++i)
        points[size_t(i)] = QPointF(50, 70);  // mouth and everything else
    for (int i = 36; i <= 41; ++i)
        points[size_t(i)] = QPointF(40, 50);  // left eye
    for (int i = 42; i <= 47; ++i)
        points[size_t(i)] = QPointF(60, 50);  // right eye
    points[36] = QPointF(38, 50);             // the eye centre is a mean
    points[41] = QPointF(42, 50);

    const QRectF box = FaceDetectionService::reportedBox(FaceFrame::fromLandmarks(points));
    const double side = std::hypot(10.0, 20.0) / 0.45;
    const QPointF reference(50, (50 + 50 + 70) / 3.0);
    // The 20 % margin on every side of the reported box gives back the square.
    const QRectF padded = box.adjusted(-0.2 * box.width(), -0.2 * box.height(), 0.2 * box.width(), 0.2 * box.height());
    EXPECT_NEAR(padded.width(), side, 1e-9);
    EXPECT_NEAR(padded.height(), side, 1e-9);
    EXPECT_NEAR(padded.left(), reference.x() - 0.5 * side, 1e-9);
    EXPECT_NEAR(padded.top(), reference.y() - 0.43 * side, 1e-9);
}

TEST(FaceDetection, ADetectorFileThatIsTruncatedOrFromAnotherNetworkIsAModelError)
{
    QFile real(OnnxNetwork::pathFor(QStringLiteral("FaceDetector.onnx")));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    const QByteArray detector = real.readAll();
    QFile other(OnnxNetwork::pathFor(QStringLiteral("FaceLandmarks68.onnx")));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    const struct {
        const char* label;
        QByteArray contents;
    } cases[] = {{"truncated", detector.left(detector.size() / 2)}, {"another network", other.readAll()}};
    for (const auto& c : cases) {
        QTemporaryDir folder;
        for (const char* name : {"FaceEmbedding.onnx", "FaceLandmarks68.onnx"})
            ASSERT_TRUE(QFile::copy(OnnxNetwork::pathFor(QString::fromLatin1(name)), folder.filePath(name)));
        QFile file(folder.filePath(QStringLiteral("FaceDetector.onnx")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.contents);
        file.close();
        try {
            FaceDetectionService(folder.path()).detectFacesNow(demoPhoto(1));
            ADD_FAILURE() << c.label << ": no error";
        } catch (const FaceModelError& e) {
            EXPECT_TRUE(e.message().contains("FaceDetector.onnx")) << c.label << ": " << e.what();
        }
        // A scan must not start with it: the embedding service checks the detector too.
        EXPECT_THROW(FaceEmbeddingService(folder.path()), FaceModelError) << c.label;
    }
}
