#include "services/analysis/FaceEmbeddingService.h"

#include "services/analysis/FaceAnalysisPool.h"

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
    // Made in its own statement: GCC 12 destroys temporaries of a co_await expression twice.
    auto embedding = onFaceAnalysisPool([this, face] { return embeddingNow(face); });
    co_return co_await std::move(embedding);
}
