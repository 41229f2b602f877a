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
    // The detector's six key points in the same pixels: two eyes, nose tip, mouth centre
    // and two ear tragions.
    static constexpr size_t kEye = 0, kOtherEye = 1, kMouth = 3;
    std::array<QPointF, 6> keyPoints{};

    void translate(double dx, double dy);
};

// Single-shot face detector over a 48 x 48 grid of anchors (stride 4 on a 192-pixel square).
class FaceDetectorNetwork {
public:
    static constexpr int kInputSize = 192;
    static constexpr int kGrid = 48;
    static constexpr int kValuesPerAnchor = 17; // score logit, box, 6 key points
    static constexpr float kMinScore = 0.5f;
    static constexpr float kOverlap = 0.3f;
    static constexpr int kMaxFaces = 100;
    // Photos with a longer side of at least this many pixels, unless every face found is a
    // close-up at least kCloseUpShare of that side wide, get a second pass over tiles of
    // kTileShare of the longer side; boxes within the margin of an inner tile edge are cut.
    static constexpr int kTilingFrom = 2 * kInputSize;
    static constexpr double kCloseUpShare = 0.2;
    static constexpr double kTileShare = 0.55;
    static constexpr double kTileMargin = 2;
    // A photo in which neither pass finds a face gets a last pass for a close-up: the photo
    // centred on a plain grey square kCloseUpCanvas times its longer side; faces found there
    // count when at least kCloseUpMinShare of that side wide.
    static constexpr double kCloseUpCanvas = 2;
    static constexpr int kCloseUpFill = 128;
    static constexpr double kCloseUpMinShare = 0.4;

    // From directory, or from beside the executable when it is empty.
    explicit FaceDetectorNetwork(const QString& directory = {});

    // Faces by falling score after non-maximum suppression, in pixels of rgb.
    std::vector<DetectorBox> detect(const cv::Mat& rgb);

    // The network's output (kGrid * kGrid rows of kValuesPerAnchor) as boxes in pixels of an
    // image whose longer side is inputScale times the input size; throws FaceModelError when
    // the output has the wrong size.
    static std::vector<DetectorBox> decode(const cv::Mat& detections, double inputScale, const QString& modelName);
    // By falling score; a box overlapping a kept one by more than kOverlap is dropped.
    static std::vector<DetectorBox> suppressed(std::vector<DetectorBox> boxes);

private:
    std::vector<DetectorBox> detectIn(const cv::Mat& rgb, const cv::Rect& region);
    std::vector<DetectorBox> detectCloseUps(const cv::Mat& rgb);
    // The network over one kInputSize square whose pixels are inputScale image pixels each.
    std::vector<DetectorBox> detectSquare(const cv::Mat& square, double inputScale);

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

    // The network's input for a face chip: the whole chip stretched to the input size.
    // Needs no network, so callers may prepare it before they take a lock.
    static cv::Mat input(const cv::Mat& chip);
    // The same for several chips read as one batch; empty when one of them is.
    static cv::Mat input(const std::vector<cv::Mat>& chips);
    // The first output of the network, read in linear order (one embedding after another
    // for a batch).
    std::vector<float> run(const cv::Mat& input);

private:
    OnnxNetwork m_network;
};

// The embedding of one cropped face: the landmark network finds the face's features in the
// crop, the face is cut out level and at the network's scale, and the embedding network
// reads it. One instance per thread.
class AlignedFaceEmbedder {
public:
    explicit AlignedFaceEmbedder(const QString& directory = {}, const QString& embeddingFile = QStringLiteral("FaceEmbedding.onnx"));

    // Throws FaceModelError when a network fails or the crop is empty.
    std::vector<float> embed(const cv::Mat& faceRgb);
    // The mean of the embeddings of the face and of its mirror image, read as one batch of
    // two: steadier than one reading, for about twice its cost. Throws as embed() does.
    std::vector<float> embedWithMirror(const cv::Mat& faceRgb);

private:
    cv::Mat chip(const cv::Mat& faceRgb);

    // Loaded first: a missing embedding network is the error to report.
    FaceEmbeddingNetwork m_network;
    FaceLandmarksNetwork m_landmarks;
};
