#include "platform/face/FaceNetworks.h"

#include "platform/face/FaceModelError.h"

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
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
    : m_network(QStringLiteral("FaceDetector.onnx"), directory) {}

std::vector<DetectorBox> FaceDetectorNetwork::detect(const cv::Mat& rgb)
{
    if (rgb.empty())
        return {};
    // Letterbox: the longer side scaled to the input size, pasted at the top-left corner
    // of a black square.
    const int longer = std::max(rgb.cols, rgb.rows);
    const double scale = double(kInputSize) / longer;
    const cv::Size size(std::clamp(int(std::lround(rgb.cols * scale)), 1, kInputSize),
                        std::clamp(int(std::lround(rgb.rows * scale)), 1, kInputSize));
    cv::Mat square = cv::Mat::zeros(kInputSize, kInputSize, CV_8UC3);
    resized(rgb, size).copyTo(square(cv::Rect(0, 0, size.width, size.height)));

    const auto outputs = m_network.forward(blob(square), {"boxes", "scores"});
    const cv::Mat& boxes = outputs[0];
    const cv::Mat& scores = outputs[1];
    const int count = int(scores.total());
    if (int(boxes.total()) != count * 4)
        throw FaceModelError(QStringLiteral("The face model \"%1\" gave results of the wrong size.").arg(m_network.name()));
    const float* box = boxes.ptr<float>();
    const float* score = scores.ptr<float>();

    std::vector<int> order;
    for (int i = 0; i < count; ++i) {
        if (score[i] > kMinScore)
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return score[a] > score[b]; });

    // Corners are fractions of the square; the square's side is the longer image side.
    std::vector<DetectorBox> kept;
    for (int i : order) {
        const float* b = box + 4 * i;
        const QRectF rect(QPointF(b[1] * longer, b[0] * longer), QPointF(b[3] * longer, b[2] * longer));
        const bool suppressed = std::any_of(kept.begin(), kept.end(),
                                            [&](const DetectorBox& k) { return overlap(k.rect, rect) > kOverlap; });
        if (!suppressed && rect.isValid())
            kept.push_back({rect, score[i]});
        if (int(kept.size()) == kMaxFaces)
            break;
    }
    return kept;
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

cv::Mat FaceEmbeddingNetwork::input(const cv::Mat& rgb)
{
    if (rgb.empty())
        return {};
    return blob(resized(rgb, {kInputSize, kInputSize}));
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
