#include "FaceFixtures.h"

#include "platform/face/FaceModelError.h"
#include "services/analysis/FaceDetectionService.h"
#include "services/analysis/ImageAnalysis.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// QCoro::waitFor never returns for a task that throws, so the error is caught in a task.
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

TEST(FaceDetection, FindsEveryFaceOfTheDemoPhotosAndNothingElse)
{
    const FaceDetectionService service;
    const int expected[] = {3, 3, 3, 4, 5, 4};
    for (int n = 1; n <= 6; ++n) {
        const QImage photo = demoPhoto(n);
        ASSERT_FALSE(photo.isNull()) << demoPhotoPath(n).toStdString();
        const auto faces = service.detectFacesNow(photo);
        EXPECT_EQ(int(faces.size()), expected[n - 1]) << "sample" << n;
        for (const auto& face : faces) {
            // Normalised, and wholly inside the photo for these well-framed faces.
            EXPECT_GT(face.boundingBox.width(), 0.02) << "sample" << n;
            EXPECT_TRUE(QRectF(0, 0, 1, 1).contains(face.boundingBox)) << "sample" << n;
        }
    }
}

TEST(FaceDetection, BoxesUseTheBottomLeftOrigin)
{
    const FaceDetectionService service;
    const QImage photo = demoPhoto(2);
    const auto upright = service.detectFacesNow(photo);
    const auto lowerHalf = service.detectFacesNow(photo.copy(0, 0, photo.width(), photo.height() * 2));
    ASSERT_EQ(upright.size(), 3u);
    // With as much black below the photo, its faces are in the upper half: y grows upward.
    ASSERT_EQ(lowerHalf.size(), upright.size());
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

    const QRectF box = FaceDetectionService::alignedFaceBox(points);
    const double side = std::hypot(10.0, 20.0) / 0.45;
    const QPointF reference(50, (50 + 50 + 70) / 3.0);
    // The 20 % margin on every side of the reported box gives back the square.
    const QRectF padded = box.adjusted(-0.2 * box.width(), -0.2 * box.height(), 0.2 * box.width(), 0.2 * box.height());
    EXPECT_NEAR(padded.width(), side, 1e-9);
    EXPECT_NEAR(padded.height(), side, 1e-9);
    EXPECT_NEAR(padded.left(), reference.x() - 0.5 * side, 1e-9);
    EXPECT_NEAR(padded.top(), reference.y() - 0.43 * side, 1e-9);
}
