#pragma once

#include "platform/face/OnnxNetwork.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <opencv2/core.hpp>

#include <array>
#include <vector>

// The three face networks and the pre- and post-processing each expects. Every method
// works in pixels of the image it is given, origin top-left. Not thread-safe: one instance
// per thread (see NetworkPool). Constructors throw FaceModelError.

// The image as 8-bit RGB, which is what all three networks read.
cv::Mat rgbPixels(const QImage& image);

struct DetectorBox {
    QRectF rect; // pixels, top-left origin, may reach past the image border
    float score = 0;
};

// SSD-MobileNetV1 face detector.
class FaceDetectorNetwork {
public:
    static constexpr int kInputSize = 512;
    static constexpr float kMinScore = 0.5f;
    static constexpr float kOverlap = 0.5f;
    static constexpr int kMaxFaces = 100;

    // From directory, or from beside the executable when it is empty.
    explicit FaceDetectorNetwork(const QString& directory = {});

    // Faces by falling score after non-maximum suppression.
    std::vector<DetectorBox> detect(const cv::Mat& rgb);

private:
    OnnxNetwork m_network;
};

// 68 facial landmarks for one detected face.
class FaceLandmarksNetwork {
public:
    static constexpr int kInputSize = 112;
    using Points = std::array<QPointF, 68>;

    explicit FaceLandmarksNetwork(const QString& directory = {});

    // The box is cut out, padded to a centred black square and read by the network; the
    // points come back in image pixels.
    Points locate(const cv::Mat& rgb, const QRectF& box);

private:
    OnnxNetwork m_network;
};

// The face-recognition network with its calibrated output: a list of floats per face.
class FaceEmbeddingNetwork {
public:
    static constexpr int kInputSize = 150;

    explicit FaceEmbeddingNetwork(const QString& directory = {}, const QString& fileName = QStringLiteral("FaceEmbedding.onnx"));

    // The network's input for a face image: the whole image stretched to the input size.
    // Needs no network, so callers prepare it before they take a lock.
    static cv::Mat input(const cv::Mat& rgb);
    // The first output of the network, read in linear order.
    std::vector<float> run(const cv::Mat& input);

private:
    OnnxNetwork m_network;
};
