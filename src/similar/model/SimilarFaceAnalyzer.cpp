#include "similar/model/SimilarFaceAnalyzer.h"

ModelSimilarFaceAnalyzer::ModelSimilarFaceAnalyzer(const QString& modelDirectory)
    : m_detection(modelDirectory)
    , m_embeddings(std::make_shared<NetworkPool<FaceEmbeddingNetwork>>(
          [modelDirectory] { return std::make_unique<FaceEmbeddingNetwork>(modelDirectory); }))
{
    m_detection.preload();
    // Loaded now and kept idle in the pool for the first embedding.
    const auto network = m_embeddings->acquire();
}

std::vector<FaceObservation> ModelSimilarFaceAnalyzer::detectFaces(const QImage& image) const
{
    return m_detection.detectFacesNow(image);
}

std::vector<float> ModelSimilarFaceAnalyzer::embedding(const QImage& face) const
{
    // Prepared before a network is borrowed, so lanes hold one only while it predicts.
    const cv::Mat input = FaceEmbeddingNetwork::input(rgbPixels(face));
    const auto network = m_embeddings->acquire();
    return network->run(input);
}
