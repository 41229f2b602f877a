#include "similar/model/SimilarFaceAnalyzer.h"

#include <algorithm>
#include <future>

ModelSimilarFaceAnalyzer::ModelSimilarFaceAnalyzer(const QString& modelDirectory, int embeddingNetworks)
    : m_detection(modelDirectory)
    , m_embeddings(std::make_shared<NetworkPool<AlignedFaceEmbedder>>(
          [modelDirectory] { return std::make_unique<AlignedFaceEmbedder>(modelDirectory); }))
{
    // Loading is mostly parsing, one core per network: the embedding networks load on
    // threads of their own while this one loads the detection network.
    std::vector<std::future<std::unique_ptr<AlignedFaceEmbedder>>> loads;
    for (int i = 0; i < std::max(1, embeddingNetworks); ++i)
        loads.push_back(std::async(std::launch::async,
                                   [modelDirectory] { return std::make_unique<AlignedFaceEmbedder>(modelDirectory); }));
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
    // Converted before the networks are borrowed, so lanes hold them only while they read.
    const cv::Mat rgb = rgbPixels(face);
    const auto embedder = m_embeddings->acquire();
    // A search reads a handful of faces, so it can afford to read each twice, as it is and
    // mirrored: true matches then score steadier around the screen's threshold. The scan
    // reads faces once; their averaged people stay close to these (see the class comment).
    return embedder->embedWithMirror(rgb);
}
