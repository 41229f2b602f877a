#include "services/analysis/FaceDetectionService.h"

#include <QCoroFuture>
#include <QLineF>
#include <QtConcurrent>

#include <exception>
#include <numeric>
#include <variant>

namespace {

QPointF mean(const FaceLandmarksNetwork::Points& points, size_t first, size_t last)
{
    QPointF sum;
    for (size_t i = first; i <= last; ++i)
        sum += points[i];
    return sum / double(last - first + 1);
}

} // namespace

FaceDetectionService::FaceDetectionService(const QString& modelDirectory)
    : m_pool(std::make_shared<NetworkPool<Networks>>([modelDirectory] {
          return std::make_unique<Networks>(Networks{FaceDetectorNetwork(modelDirectory),
                                                     FaceLandmarksNetwork(modelDirectory)});
      }))
{
}

QRectF FaceDetectionService::alignedFaceBox(const FaceLandmarksNetwork::Points& landmarks)
{
    // Eye and mouth centres fix the face's scale and position independently of how
    // loosely the detector drew its box; 0.45 and 0.43 place them where the recognition
    // network was trained to see them.
    const QPointF leftEye = mean(landmarks, 36, 41);
    const QPointF rightEye = mean(landmarks, 42, 47);
    const QPointF mouth = mean(landmarks, 48, 67);
    const double side = (QLineF(mouth, leftEye).length() + QLineF(mouth, rightEye).length()) / 2 / 0.45;
    const QPointF reference = (leftEye + rightEye + mouth) / 3;
    const QRectF square(reference.x() - 0.5 * side, reference.y() - 0.43 * side, side, side);
    const double reported = side / 1.4;
    return QRectF(square.center().x() - reported / 2, square.center().y() - reported / 2, reported, reported);
}

void FaceDetectionService::preload() const
{
    // Given back to the pool as idle when the lease ends.
    const auto networks = m_pool->acquire();
}

std::vector<FaceObservation> FaceDetectionService::detectFacesNow(const QImage& image) const
{
    const cv::Mat rgb = rgbPixels(image);
    if (rgb.empty())
        return {};
    auto networks = m_pool->acquire();
    const double width = image.width();
    const double height = image.height();
    const auto normalised = [&](const QRectF& box) {
        return QRectF(box.x() / width, 1.0 - (box.y() + box.height()) / height, box.width() / width,
                      box.height() / height);
    };
    std::vector<FaceObservation> faces;
    for (const DetectorBox& found : networks->detector.detect(rgb)) {
        const QRectF box = alignedFaceBox(networks->landmarks.locate(rgb, found.rect));
        if (!box.isValid())
            continue;
        faces.push_back({normalised(box), normalised(found.rect)});
    }
    return faces;
}

QCoro::Task<std::vector<FaceObservation>> FaceDetectionService::detectFaces(const QImage& image) const
{
    using Outcome = std::variant<std::vector<FaceObservation>, std::exception_ptr>;
    // The service is copied into the work so it outlives the caller's object if need be.
    const FaceDetectionService service = *this;
    // Started in its own statement: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<Outcome> future = QtConcurrent::run([service, image]() -> Outcome {
        try {
            return service.detectFacesNow(image);
        } catch (...) {
            return std::current_exception();
        }
    });
    Outcome outcome = co_await future;
    if (auto* error = std::get_if<std::exception_ptr>(&outcome))
        std::rethrow_exception(*error);
    co_return std::get<std::vector<FaceObservation>>(std::move(outcome));
}
