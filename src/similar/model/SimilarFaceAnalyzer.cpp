#include "similar/model/SimilarFaceAnalyzer.h"

#include "services/analysis/FaceEmbeddingService.h"

ModelSimilarFaceAnalyzer::ModelSimilarFaceAnalyzer(const QString& modelDirectory)
    : m_detection(modelDirectory), m_embedding(std::make_unique<FaceEmbeddingService>(modelDirectory))
{
}

ModelSimilarFaceAnalyzer::~ModelSimilarFaceAnalyzer() = default;

std::vector<FaceObservation> ModelSimilarFaceAnalyzer::detectFaces(const QImage& image) const
{
    return m_detection.detectFacesNow(image);
}

std::vector<float> ModelSimilarFaceAnalyzer::embedding(const QImage& face) const
{
    return m_embedding->embeddingNow(face);
}
