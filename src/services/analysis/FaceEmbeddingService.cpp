#include "services/analysis/FaceEmbeddingService.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <exception>
#include <variant>

FaceEmbeddingService::FaceEmbeddingService(const QString& modelDirectory)
    : m_networks(std::make_unique<NetworkPool<FaceEmbeddingNetwork>>(
          [modelDirectory] { return std::make_unique<FaceEmbeddingNetwork>(modelDirectory); }))
{
    // The first network is loaded now, so a missing or corrupt file fails the creation.
    m_networks->add(std::make_unique<FaceEmbeddingNetwork>(modelDirectory));
    // Loaded once here and dropped: without them every photo would be recorded as scanned
    // with its detection failed, and never looked at again.
    FaceDetectorNetwork detector(modelDirectory);
    FaceLandmarksNetwork landmarks(modelDirectory);
}

std::vector<float> FaceEmbeddingService::embeddingNow(const QImage& face) const
{
    const cv::Mat input = FaceEmbeddingNetwork::input(rgbPixels(face));
    auto network = m_networks->acquire();
    return network->run(input);
}

QCoro::Task<std::vector<float>> FaceEmbeddingService::embedding(const QImage& face) const
{
    using Outcome = std::variant<std::vector<float>, std::exception_ptr>;
    // Started in its own statement: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<Outcome> future = QtConcurrent::run([this, face]() -> Outcome {
        try {
            return embeddingNow(face);
        } catch (...) {
            return std::current_exception();
        }
    });
    Outcome outcome = co_await future;
    if (auto* error = std::get_if<std::exception_ptr>(&outcome))
        std::rethrow_exception(*error);
    co_return std::get<std::vector<float>>(std::move(outcome));
}
