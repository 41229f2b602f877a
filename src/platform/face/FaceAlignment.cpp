#include "platform/face/FaceAlignment.h"

#include <QLineF>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

QPointF mean(const std::array<QPointF, 68>& points, size_t first, size_t last)
{
    QPointF sum;
    for (size_t i = first; i <= last; ++i)
        sum += points[i];
    return sum / double(last - first + 1);
}

} // namespace

FaceFrame FaceFrame::fromLandmarks(const std::array<QPointF, 68>& landmarks)
{
    return fromFeatures(mean(landmarks, 36, 41), mean(landmarks, 42, 47), mean(landmarks, 48, 67));
}

FaceFrame FaceFrame::fromFeatures(QPointF leftEye, QPointF rightEye, QPointF mouth)
{
    FaceFrame frame;
    frame.m_side = (QLineF(mouth, leftEye).length() + QLineF(mouth, rightEye).length()) / 2 / kMouthToEyes;
    frame.m_centroid = (leftEye + rightEye + mouth) / 3;
    frame.m_angle = std::atan2(rightEye.y() - leftEye.y(), rightEye.x() - leftEye.x());
    return frame;
}

QRectF FaceFrame::square() const
{
    return QRectF(m_centroid.x() - 0.5 * m_side, m_centroid.y() - kCentroidDown * m_side, m_side, m_side);
}

cv::Mat FaceFrame::chip(const cv::Mat& rgb, int side) const
{
    if (rgb.empty() || side < 1 || !(m_side > 0) || !std::isfinite(m_side + m_angle + m_centroid.x() + m_centroid.y()))
        return {};
    // Chip pixel (u, v) comes from centroid + R(angle) * ((u / side - 0.5) * s, (v / side - 0.43) * s).
    const double scale = m_side / side;
    if (scale > 1.25) {
        // Resampling a large face straight to the chip would alias; the image is first
        // averaged down to about the chip's scale.
        const cv::Size size(std::max(1, int(std::lround(rgb.cols / scale))), std::max(1, int(std::lround(rgb.rows / scale))));
        cv::Mat smaller;
        cv::resize(rgb, smaller, size, 0, 0, cv::INTER_AREA);
        const double fx = double(size.width) / rgb.cols;
        const double fy = double(size.height) / rgb.rows;
        FaceFrame scaled = *this;
        scaled.m_centroid = QPointF((m_centroid.x() + 0.5) * fx - 0.5, (m_centroid.y() + 0.5) * fy - 0.5);
        scaled.m_side = m_side * (fx + fy) / 2;
        return scaled.chip(smaller, side);
    }
    const double c = std::cos(m_angle) * scale;
    const double s = std::sin(m_angle) * scale;
    const double u0 = -0.5 * side;
    const double v0 = -kCentroidDown * side;
    const cv::Matx23d chipToImage(c, -s, m_centroid.x() + c * u0 - s * v0,
                                  s, c, m_centroid.y() + s * u0 + c * v0);
    cv::Mat out;
    cv::warpAffine(rgb, out, chipToImage, cv::Size(side, side), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    return out;
}
