#include "services/analysis/FaceDetectionService.h"

#include "services/analysis/FaceAnalysisPool.h"

FaceDetectionService::FaceDetectionService(const QString& modelDirectory)
    : m_pool(std::make_shared<NetworkPool<FaceDetectorNetwork>>(
          [modelDirectory] { return std::make_unique<FaceDetectorNetwork>(modelDirectory); }))
{
}

QRectF FaceDetectionService::reportedBox(const FaceFrame& frame)
{
    // The analysis crop adds 20 % of the box on every side: 1.4 times the box is the square.
    const QRectF square = frame.square();
    const double reported = square.width() / 1.4;
    return QRectF(square.center().x() - reported / 2, square.center().y() - reported / 2, reported, reported);
}

void FaceDetectionService::preload() const
{
    // Given back to the pool as idle when the lease ends.
    const auto detector = m_pool->acquire();
}

std::vector<FaceObservation> FaceDetectionService::detectFacesNow(const QImage& image) const
{
    const cv::Mat rgb = rgbPixels(image);
    if (rgb.empty())
        return {};
    auto detector = m_pool->acquire();
    const double width = image.width();
    const double height = image.height();
    const auto normalised = [&](const QRectF& box) {
        return QRectF(box.x() / width, 1.0 - (box.y() + box.height()) / height, box.width() / width,
                      box.height() / height);
    };
    std::vector<FaceObservation> faces;
    for (const DetectorBox& found : detector->detect(rgb)) {
        const QRectF box = reportedBox(FaceFrame::fromFeatures(
            found.keyPoints[DetectorBox::kEye], found.keyPoints[DetectorBox::kOtherEye], found.keyPoints[DetectorBox::kMouth]));
        if (!box.isValid())
            continue;
        faces.push_back({normalised(box), normalised(found.rect)});
    }
    return faces;
}

QCoro::Task<std::vector<FaceObservation>> FaceDetectionService::detectFaces(const QImage& image) const
{
    // The service is copied into the work so it outlives the caller's object if need be.
    // Made in its own statement: GCC 12 destroys temporaries of a co_await expression twice.
    auto detection = onFaceAnalysisPool([service = *this, image] { return service.detectFacesNow(image); });
    co_return co_await std::move(detection);
}
