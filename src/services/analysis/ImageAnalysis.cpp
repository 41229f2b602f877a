/*
 * Takes one photo through fingerprinting, face detection and embedding, in that order. The hashes
 * are read from a reduced copy, but the faces from the full image, because the minimum width and
 * the crops count its own pixels. A detection error ends the analysis with the hashes kept,
 * whereas an error on one face costs only that face. Cancellation is checked between these steps,
 * not inside a running network.
 */
#include "services/analysis/ImageAnalysis.h"

#include "services/analysis/FaceDetectionService.h"
#include "services/analysis/FaceEmbeddingService.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcAnalysis, "trelvane.analysis")

constexpr int kFingerprintSide = 512;
constexpr double kMinFaceWidth = 40;
// Paired with the 1.4 in FaceDetectionService::reportedBox (1 + 2 * 0.2); changing one alone would
// give the embedder a different square.
constexpr double kCropPadding = 0.2;

bool finite(const std::vector<float>& values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

} // namespace

QImage fingerprintImage(const QImage& image)
{
    // A null image comes back as it is, and both hashes then stay empty.
    return downscaled(image, kFingerprintSide).value_or(image);
}

ImageAnalysis analyzeImage(const QImage& image, const FaceEmbeddingService& embeddingService,
                           const FaceDetectionService& detectionService, const CancellationToken& stop)
{
    ImageAnalysis analysis;
    const QImage small = fingerprintImage(image);
    analysis.duplicateHash = duplicateHash(small);
    analysis.perceptualHash = perceptualHash(small);

    if (stop.isCancelled())
        return analysis;
    std::vector<FaceObservation> observations;
    try {
        observations = detectionService.detectFacesNow(image);
    } catch (const std::exception& e) {
        qCWarning(lcAnalysis) << "face detection failed:" << e.what();
        return analysis;
    }
    analysis.faces = embedFaces(
        image, observations, [&](const QImage& face) { return embeddingService.embeddingNow(face); }, stop);
    // Read after embedding, so a list cut short by cancellation is not taken for the complete set
    // of faces.
    analysis.detectionSucceeded = !stop.isCancelled();
    return analysis;
}

std::vector<DetectedFace> embedFaces(const QImage& image, const std::vector<FaceObservation>& observations,
                                     const FaceEmbedder& embed, const CancellationToken& stop)
{
    std::vector<DetectedFace> faces;
    const double width = image.width();
    for (const FaceObservation& observation : observations) {
        if (stop.isCancelled())
            break;
        // The detector's width is a fraction: in a photo 1000 pixels wide, 0.03 is 30 pixels and
        // skipped, 0.05 is 50 and kept.
        if (width * observation.detectorBox.width() < kMinFaceWidth)
            continue;
        const auto crop = cropFace(image, observation.boundingBox, kCropPadding);
        if (!crop)
            continue;
        std::vector<float> embedding;
        try {
            embedding = embed(*crop);
        } catch (const std::exception&) {
            continue; // left out like a face that cannot be cropped
        }
        // A NaN or infinity would make every later save of the scan data fail.
        if (!finite(embedding))
            continue;
        faces.push_back({std::move(embedding), observation.boundingBox});
    }
    return faces;
}
