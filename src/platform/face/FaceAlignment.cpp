/*
 * Reduces facial features to a centroid, a side length and an angle, then uses these to cut a
 * level square chip from an image. Landmarks are first averaged into two eyes and a mouth, so both
 * factories share one calculation. The chip comes from a single affine warp, after an optional
 * shrink that rescales centroid and side to match.
 */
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
    // Eyes averaging 90 pixels from the mouth give a side of 90 / 0.45 = 200.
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
    // One non-finite term makes the sum non-finite, so a single test covers all four; the negated
    // comparison also rejects a NaN side.
    if (rgb.empty() || side < 1 || !(m_side > 0) || !std::isfinite(m_side + m_angle + m_centroid.x() + m_centroid.y()))
        return {};
    // Resampling a large face straight to the chip would alias: the image is first averaged
    // down to about the chip's scale.
    cv::Mat source = rgb;
    QPointF centroid = m_centroid;
    double faceSide = m_side;
    const double shrink = m_side / side;
    if (shrink > 1.25 && std::min(rgb.cols, rgb.rows) / shrink >= 1) {
        const cv::Size size(int(std::lround(rgb.cols / shrink)), int(std::lround(rgb.rows / shrink)));
        cv::resize(rgb, source, size, 0, 0, cv::INTER_AREA);
        const double fx = double(size.width) / rgb.cols;
        const double fy = double(size.height) / rgb.rows;
        // Whole coordinates are pixel centres, hence the half-pixel shifts: with fx = 0.5, x = 100
        // becomes 49.75.
        centroid = QPointF((m_centroid.x() + 0.5) * fx - 0.5, (m_centroid.y() + 0.5) * fy - 0.5);
        faceSide = m_side * (fx + fy) / 2;
    }
    // Chip pixel (u, v) comes from centroid + R(angle) * ((u / side - 0.5), (v / side - 0.43)) * faceSide.
    const double scale = faceSide / side;
    const double c = std::cos(m_angle) * scale;
    const double s = std::sin(m_angle) * scale;
    const double u0 = -0.5 * side;
    const double v0 = -kCentroidDown * side;
    // Maps chip to image, which is why the warp takes WARP_INVERSE_MAP; chip point (0.5 * side,
    // 0.43 * side) lands on the centroid.
    const cv::Matx23d chipToImage(c, -s, centroid.x() + c * u0 - s * v0,
                                  s, c, centroid.y() + s * u0 + c * v0);
    cv::Mat out;
    cv::warpAffine(source, out, chipToImage, cv::Size(side, side), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    return out;
}
