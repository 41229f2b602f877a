#pragma once

#include "services/analysis/ImageAnalysis.h"

#include <QImage>

#include <memory>

class FaceDetectionService;
class FaceEmbeddingService;

// What the scan analyses one image with: fingerprints and the embedded faces. analyze() is
// called from several worker threads at once and never throws (a failed detection is a
// result, not an error). Once `stop` is cancelled it returns soon, with whatever it has: the
// engine that asked is gone.
class ScanAnalyzer {
public:
    virtual ~ScanAnalyzer() = default;
    virtual ImageAnalysis analyze(const QImage& image, const CancellationToken& stop) const = 0;
    // Called on each of `lanes` threads before they analyse side by side: whatever a lane
    // would otherwise load at its first photo is loaded now. A load cannot be cut short, and
    // one in the middle of a scan kept a quit waiting for seconds on a busy machine.
    virtual void prepareLane(int lanes) const { Q_UNUSED(lanes); }
};

// The analysis with the face networks the engine loaded.
class ModelScanAnalyzer final : public ScanAnalyzer {
public:
    ModelScanAnalyzer(std::shared_ptr<const FaceDetectionService> detection,
                      std::shared_ptr<const FaceEmbeddingService> embedding);
    ImageAnalysis analyze(const QImage& image, const CancellationToken& stop) const override;
    void prepareLane(int lanes) const override;

private:
    std::shared_ptr<const FaceDetectionService> m_detection;
    std::shared_ptr<const FaceEmbeddingService> m_embedding;
};
