#include "services/analysis/FaceEmbeddingService.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <exception>
#include <variant>

FaceEmbeddingService::FaceEmbeddingService(const QString& modelDirectory)
    : m_embedders(std::make_unique<NetworkPool<AlignedFaceEmbedder>>(
          [modelDirectory] { return std::make_unique<AlignedFaceEmbedder>(modelDirectory); }))
{
    // The first networks are loaded now, so a missing or corrupt file fails the creation.
    m_embedders->add(std::make_unique<AlignedFaceEmbedder>(modelDirectory));
    // Loaded once here and dropped: without it every photo would be recorded as scanned
    // with its detection failed, and never looked at again.
    FaceDetectorNetwork detector(modelDirectory);
}

std::vector<float> FaceEmbeddingService::embeddingNow(const QImage& face) const
{
    const cv::Mat rgb = rgbPixels(face);
    auto embedder = m_embedders->acquire();
    return embedder->embed(rgb);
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
