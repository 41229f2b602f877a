#include "similar/model/SimilarFaceAnalyzer.h"

#include <algorithm>
#include <future>

ModelSimilarFaceAnalyzer::ModelSimilarFaceAnalyzer(const QString& modelDirectory, int embeddingNetworks)
    : m_detection(modelDirectory)
    , m_embeddings(std::make_shared<NetworkPool<FaceEmbeddingNetwork>>(
          [modelDirectory] { return std::make_unique<FaceEmbeddingNetwork>(modelDirectory); }))
{
    // Loading is mostly parsing, one core per network: the embedding networks load on
    // threads of their own while this one loads the detection networks.
    std::vector<std::future<std::unique_ptr<FaceEmbeddingNetwork>>> loads;
    for (int i = 0; i < std::max(1, embeddingNetworks); ++i)
        loads.push_back(std::async(std::launch::async,
                                   [modelDirectory] { return std::make_unique<FaceEmbeddingNetwork>(modelDirectory); }));
    // Should this throw, the futures of std::async still wait for their loads as they go.
    m_detection.preload();
    for (auto& load : loads)
        m_embeddings->add(load.get());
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
