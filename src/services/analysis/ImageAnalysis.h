#pragma once

#include "platform/async/CancellationToken.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class FaceDetectionService;
class FaceEmbeddingService;
struct FaceObservation;

// What the scan keeps of one photo's content, and the image operations other parts share.
// Every function here is free of state and safe to call from several threads at once.
//
// Face boxes are normalised to the image (fractions of its width and height) with the
// origin at the bottom-left corner, y growing upward, exactly as detection reports them.

struct DetectedFace {
    std::vector<float> embedding;
    QRectF boundingBox; // as detection reported it, not the padded crop
};

struct ImageAnalysis {
    std::optional<QString> duplicateHash;   // 64 lowercase hex digits
    std::optional<quint64> perceptualHash;  // difference hash of a 9 x 8 grey grid
    std::vector<DetectedFace> faces;        // in detection order, skipped faces left out
    bool detectionSucceeded = false;        // false exactly when detection threw
};

// Fingerprints of a copy of at most 512 pixels, then the faces of the image itself: each
// face whose detector box is at least 40 pixels wide, cropped with a 20 % margin and
// embedded. A face that cannot be cropped or embedded, or whose embedding is not finite,
// is left out. Never throws; a failed detection is recorded as detectionSucceeded false.
//
// Once `stop` is cancelled the analysis gives up before its next network pass and returns
// what it has with detectionSucceeded false: the one who stopped it wants no result.
ImageAnalysis analyzeImage(const QImage& image, const FaceEmbeddingService& embeddingService,
                           const FaceDetectionService& detectionService, const CancellationToken& stop = {});

// The faces analyzeImage keeps, in the given order: each whose detector box is at least
// 40 pixels wide, cropped with a 20 % margin and embedded by embed, which may throw to
// leave the face out; faces whose embedding is not finite are left out too. No face is
// embedded once `stop` is cancelled.
using FaceEmbedder = std::function<std::vector<float>(const QImage& face)>;
std::vector<DetectedFace> embedFaces(const QImage& image, const std::vector<FaceObservation>& observations,
                                     const FaceEmbedder& embed, const CancellationToken& stop = {});

// The image itself when its longer side is at most maxDimension; otherwise a smooth
// scale-down whose sides are rounded half away from zero and never below 1 pixel.
// Nothing for a null image or a maxDimension below 1.
std::optional<QImage> downscaled(const QImage& image, int maxDimension);

// The face box grown by padding times its size on every side, clipped to the image and
// widened to whole pixels (origin rounded down, far edges rounded up). Nothing when the
// padded box lies entirely outside the image.
std::optional<QImage> cropFace(const QImage& image, const QRectF& boundingBox, double padding);

// The image stretched to width x height and turned grey, one byte per pixel, top row
// first; transparent parts read as black. Nothing for a null image or an empty grid.
std::optional<QByteArray> grayscalePixels(const QImage& image, int width, int height);

// SHA-256 of the 32 x 32 grey rendering, as hexString() gives it.
std::optional<QString> duplicateHash(const QImage& image);

// The copy analyzeImage takes its fingerprints from: the image scaled to at most 512 pixels.
QImage fingerprintImage(const QImage& image);

// Bit r*8+c is set when grey pixel (r, c) of the 9 x 8 rendering is brighter than (r, c+1).
std::optional<quint64> perceptualHash(const QImage& image);

// Each byte of the digest as two lowercase hexadecimal digits.
QString hexString(const QByteArray& digest);
