/*
 * Passes analysis and lane loading on to one detection and one embedding service, which the worker
 * threads share; both pointers must be non-null.
 */
#include "engine/ScanAnalyzer.h"

#include "services/analysis/FaceDetectionService.h"
#include "services/analysis/FaceEmbeddingService.h"

ModelScanAnalyzer::ModelScanAnalyzer(std::shared_ptr<const FaceDetectionService> detection,
                                     std::shared_ptr<const FaceEmbeddingService> embedding)
    : m_detection(std::move(detection)), m_embedding(std::move(embedding))
{
}

ImageAnalysis ModelScanAnalyzer::analyze(const QImage& image, const CancellationToken& stop) const
{
    return analyzeImage(image, *m_embedding, *m_detection, stop);
}

void ModelScanAnalyzer::prepareLane(int lanes) const
{
    // `lanes` is the number of threads, not this thread's index: with 4 lanes, each of the four
    // calls passes 4.
    m_detection->loadForLane(lanes);
    m_embedding->loadForLane(lanes);
}
