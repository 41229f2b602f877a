#include "platform/face/FaceNetworks.h"

#include "platform/face/FaceAlignment.h"
#include "platform/face/FaceModelError.h"

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Shrinking averages whole areas (less aliasing than sampling); enlarging interpolates.
int interpolationFor(const cv::Size& from, const cv::Size& to)
{
    return to.width < from.width && to.height < from.height ? cv::INTER_AREA : cv::INTER_LINEAR;
}

cv::Mat resized(const cv::Mat& rgb, cv::Size size)
{
    cv::Mat out;
    cv::resize(rgb, out, size, 0, 0, interpolationFor(rgb.size(), size));
    return out;
}

cv::Mat blob(const cv::Mat& rgb)
{
    return cv::dnn::blobFromImage(rgb, 1.0, cv::Size(), cv::Scalar(), false, false, CV_32F);
}

float overlap(const QRectF& a, const QRectF& b)
{
    const QRectF common = a.intersected(b);
    const double shared = common.width() * common.height();
    const double all = a.width() * a.height() + b.width() * b.height() - shared;
    return all > 0 ? float(shared / all) : 0.0f;
}

} // namespace

cv::Mat rgbPixels(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return {};
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       size_t(rgb.bytesPerLine()));
    return view.clone();
}

FaceDetectorNetwork::FaceDetectorNetwork(const QString& directory)
    : m_network(QStringLiteral("FaceDetector.onnx"), directory)
{
    // One pass over a black square now: a file from another detector loads as a network
    // but gives other outputs, which must fail the loading rather than every photo later.
    detectIn(cv::Mat::zeros(kInputSize, kInputSize, CV_8UC3), cv::Rect(0, 0, kInputSize, kInputSize));
}

std::vector<DetectorBox> FaceDetectorNetwork::detect(const cv::Mat& rgb)
{
    if (rgb.empty())
        return {};
    std::vector<DetectorBox> found = detectIn(rgb, cv::Rect(0, 0, rgb.cols, rgb.rows));
    // The whole photo on 192 pixels loses faces narrower than about a tenth of its longer
    // side (people far from the camera in a group photo); a second pass over four
    // overlapping tiles sees them at almost twice the size. A photo whose faces are all
    // close-ups is spared it.
    const int longer = std::max(rgb.cols, rgb.rows);
    const bool distantFaces = found.empty() || std::any_of(found.begin(), found.end(), [&](const DetectorBox& box) {
        return box.rect.width() < kCloseUpShare * longer;
    });
    if (longer >= kTilingFrom && distantFaces) {
        const int side = int(std::ceil(longer * kTileShare));
        const int tileWidth = std::min(side, rgb.cols);
        const int tileHeight = std::min(side, rgb.rows);
        for (int x : {0, rgb.cols - tileWidth}) {
            for (int y : {0, rgb.rows - tileHeight}) {
                const cv::Rect tile(x, y, tileWidth, tileHeight);
                // A face cut by a tile edge inside the photo is left to the pass that holds it whole.
                constexpr double open = std::numeric_limits<double>::infinity();
                const double left = x > 0 ? x + kTileMargin : -open;
                const double top = y > 0 ? y + kTileMargin : -open;
                const double right = x + tileWidth < rgb.cols ? x + tileWidth - kTileMargin : open;
                const double bottom = y + tileHeight < rgb.rows ? y + tileHeight - kTileMargin : open;
                for (const DetectorBox& box : detectIn(rgb, tile)) {
                    if (box.rect.left() >= left && box.rect.top() >= top && box.rect.right() <= right
                        && box.rect.bottom() <= bottom)
                        found.push_back(box);
                }
                if (tileHeight == rgb.rows)
                    break;
            }
            if (tileWidth == rgb.cols)
                break;
        }
    }
    if (found.empty())
        found = detectCloseUps(rgb);
    return suppressed(std::move(found));
}

std::vector<DetectorBox> FaceDetectorNetwork::detectCloseUps(const cv::Mat& rgb)
{
    // The detector was trained on faces well inside the frame and misses one that fills
    // it. Shrunk to half the input, centred on plain grey, the same face has room around
    // it. Only faces big enough to be such a close-up are taken: smaller ones were the
    // first pass's to find, and what this pass finds at that size is mostly not a face.
    const int longer = std::max(rgb.cols, rgb.rows);
    const double canvas = longer * kCloseUpCanvas;
    const double scale = kInputSize / canvas;
    const cv::Size size(std::clamp(int(std::lround(rgb.cols * scale)), 1, kInputSize),
                        std::clamp(int(std::lround(rgb.rows * scale)), 1, kInputSize));
    const cv::Point at((kInputSize - size.width) / 2, (kInputSize - size.height) / 2);
    cv::Mat square(kInputSize, kInputSize, CV_8UC3, cv::Scalar::all(kCloseUpFill));
    resized(rgb, size).copyTo(square(cv::Rect(at, size)));
    std::vector<DetectorBox> found;
    for (DetectorBox box : detectSquare(square, canvas / kInputSize)) {
        box.translate(-at.x / scale, -at.y / scale);
        if (box.rect.width() >= kCloseUpMinShare * longer)
            found.push_back(box);
    }
    return found;
}

std::vector<DetectorBox> FaceDetectorNetwork::detectIn(const cv::Mat& rgb, const cv::Rect& region)
{
    // Letterbox: the longer side scaled to the input size, pasted at the top-left corner
    // of a black square, which is how the detector was trained to see whole photos.
    const int longer = std::max(region.width, region.height);
    const double scale = double(kInputSize) / longer;
    const cv::Size size(std::clamp(int(std::lround(region.width * scale)), 1, kInputSize),
                        std::clamp(int(std::lround(region.height * scale)), 1, kInputSize));
    cv::Mat square = cv::Mat::zeros(kInputSize, kInputSize, CV_8UC3);
    resized(rgb(region), size).copyTo(square(cv::Rect(0, 0, size.width, size.height)));
    std::vector<DetectorBox> boxes = detectSquare(square, double(longer) / kInputSize);
    for (DetectorBox& box : boxes)
        box.translate(region.x, region.y);
    return boxes;
}

std::vector<DetectorBox> FaceDetectorNetwork::detectSquare(const cv::Mat& square, double inputScale)
{
    return decode(m_network.forward(blob(square), {"detections"}).front(), inputScale, m_network.name());
}

std::vector<DetectorBox> FaceDetectorNetwork::suppressed(std::vector<DetectorBox> boxes)
{
    std::stable_sort(boxes.begin(), boxes.end(), [](const DetectorBox& a, const DetectorBox& b) { return a.score > b.score; });
    std::vector<DetectorBox> kept;
    for (const DetectorBox& box : boxes) {
        if (std::none_of(kept.begin(), kept.end(), [&](const DetectorBox& k) { return overlap(k.rect, box.rect) > kOverlap; }))
            kept.push_back(box);
        if (int(kept.size()) == kMaxFaces)
            break;
    }
    return kept;
}

std::vector<DetectorBox> FaceDetectorNetwork::decode(const cv::Mat& detections, double inputScale,
                                                     const QString& modelName)
{
    constexpr int anchors = kGrid * kGrid;
    constexpr double stride = double(kInputSize) / kGrid;
    if (int(detections.total()) != anchors * kValuesPerAnchor || detections.depth() != CV_32F)
        throw FaceModelError(QStringLiteral("The face model \"%1\" gave results of the wrong size.").arg(modelName));
    const cv::Mat values = detections.isContinuous() ? detections : detections.clone();
    const float* rows = values.ptr<float>();

    // A logit of 0 is a score of 0.5; the sigmoid is taken only for the few that pass.
    const float minLogit = std::log(kMinScore / (1 - kMinScore));
    std::vector<int> order;
    for (int i = 0; i < anchors; ++i) {
        if (rows[i * kValuesPerAnchor] >= minLogit)
            order.push_back(i);
    }

    std::vector<DetectorBox> boxes;
    for (int i : order) {
        const float* row = rows + i * kValuesPerAnchor;
        // The centre is an offset from the anchor's cell centre; all in input pixels.
        const double cx = (i % kGrid + 0.5) * stride + row[1];
        const double cy = (i / kGrid + 0.5) * stride + row[2];
        const QRectF rect((cx - row[3] / 2.0) * inputScale, (cy - row[4] / 2.0) * inputScale, row[3] * inputScale,
                          row[4] * inputScale);
        if (!rect.isValid() || !std::isfinite(rect.width() * rect.height() + rect.x() + rect.y()))
            continue;
        DetectorBox box{rect, float(1 / (1 + std::exp(-double(row[0])))), {}};
        // Key points are offsets from the anchor's cell centre too.
        for (size_t k = 0; k < box.keyPoints.size(); ++k)
            box.keyPoints[k] = QPointF(((i % kGrid + 0.5) * stride + row[5 + 2 * k]) * inputScale,
                                       ((i / kGrid + 0.5) * stride + row[6 + 2 * k]) * inputScale);
        boxes.push_back(box);
    }
    return suppressed(std::move(boxes));
}

void DetectorBox::translate(double dx, double dy)
{
    rect.translate(dx, dy);
    for (QPointF& point : keyPoints)
        point += QPointF(dx, dy);
}

FaceLandmarksNetwork::FaceLandmarksNetwork(const QString& directory)
    : m_network(QStringLiteral("FaceLandmarks68.onnx"), directory) {}

FaceLandmarksNetwork::Points FaceLandmarksNetwork::locate(const cv::Mat& rgb, const QRectF& box)
{
    const cv::Rect face(int(std::lround(box.x())), int(std::lround(box.y())),
                        std::max(1, int(std::lround(box.width()))), std::max(1, int(std::lround(box.height()))));
    // The face centred on a black square; parts of the box outside the image stay black.
    const int side = std::max(face.width, face.height);
    const cv::Point origin(face.x - (side - face.width) / 2, face.y - (side - face.height) / 2);
    cv::Mat square = cv::Mat::zeros(side, side, CV_8UC3);
    const cv::Rect inside = face & cv::Rect(0, 0, rgb.cols, rgb.rows);
    if (!inside.empty())
        rgb(inside).copyTo(square(inside - origin));

    const auto outputs = m_network.forward(blob(resized(square, {kInputSize, kInputSize})), {"landmarks"});
    if (outputs[0].total() != 136)
        throw FaceModelError(QStringLiteral("The face model \"%1\" gave results of the wrong size.").arg(m_network.name()));
    const float* values = outputs[0].ptr<float>();
    Points points;
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = QPointF(origin.x + values[2 * i] * side, origin.y + values[2 * i + 1] * side);
    return points;
}

FaceEmbeddingNetwork::FaceEmbeddingNetwork(const QString& directory, const QString& fileName)
    : m_network(fileName, directory) {}

cv::Mat FaceEmbeddingNetwork::input(const cv::Mat& chip)
{
    if (chip.empty())
        return {};
    return blob(resized(chip, {kInputSize, kInputSize}));
}

cv::Mat FaceEmbeddingNetwork::input(const std::vector<cv::Mat>& chips)
{
    std::vector<cv::Mat> faces;
    for (const cv::Mat& chip : chips) {
        if (chip.empty())
            return {};
        faces.push_back(resized(chip, {kInputSize, kInputSize}));
    }
    return cv::dnn::blobFromImages(faces, 1.0, cv::Size(), cv::Scalar(), false, false, CV_32F);
}

std::vector<float> FaceEmbeddingNetwork::run(const cv::Mat& input)
{
    if (input.empty())
        throw FaceModelError(QStringLiteral("An empty face image cannot be read by \"%1\".").arg(m_network.name()));
    cv::Mat values = m_network.forward(input);
    if (!values.isContinuous())
        values = values.clone();
    if (values.depth() != CV_32F)
        values.convertTo(values, CV_32F);
    const float* first = values.ptr<float>();
    return std::vector<float>(first, first + values.total());
}

AlignedFaceEmbedder::AlignedFaceEmbedder(const QString& directory, const QString& embeddingFile)
    : m_network(directory, embeddingFile), m_landmarks(directory) {}

cv::Mat AlignedFaceEmbedder::chip(const cv::Mat& faceRgb)
{
    if (faceRgb.empty())
        return {};
    const auto points = m_landmarks.locate(faceRgb, QRectF(0, 0, faceRgb.cols, faceRgb.rows));
    return FaceFrame::fromLandmarks(points).chip(faceRgb, FaceEmbeddingNetwork::kInputSize);
}

std::vector<float> AlignedFaceEmbedder::embed(const cv::Mat& faceRgb)
{
    // An empty crop, or features too degenerate to cut a chip from, is refused by the network.
    return m_network.run(FaceEmbeddingNetwork::input(chip(faceRgb)));
}

std::vector<float> AlignedFaceEmbedder::embedWithMirror(const cv::Mat& faceRgb)
{
    const cv::Mat face = chip(faceRgb);
    if (face.empty())
        return m_network.run({}); // refused as embed() refuses it
    cv::Mat mirrored;
    cv::flip(face, mirrored, 1);
    const std::vector<float> both = m_network.run(FaceEmbeddingNetwork::input(std::vector<cv::Mat>{face, mirrored}));
    const size_t half = both.size() / 2;
    std::vector<float> mean(half);
    for (size_t i = 0; i < half; ++i)
        mean[i] = (both[i] + both[half + i]) / 2;
    return mean;
}
