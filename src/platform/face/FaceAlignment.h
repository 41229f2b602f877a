#pragma once

#include <QPointF>
#include <QRectF>

#include <opencv2/core.hpp>

#include <array>

// Where a face sits in an image, from its eyes and mouth: the square the embedding network
// was trained to see and the angle of the line through the eyes. The mean distance from the
// mouth to the eyes is 0.45 of the square's side, and the centroid of eyes and mouth lies
// halfway across and 0.43 of the side down, which puts the features where the network
// expects them however loosely a detector drew its box. Pixels, origin top-left.
class FaceFrame {
public:
    static constexpr double kMouthToEyes = 0.45;
    static constexpr double kCentroidDown = 0.43;

    // From the 68 landmarks (eyes 36-41 and 42-47, mouth 48-67).
    static FaceFrame fromLandmarks(const std::array<QPointF, 68>& landmarks);
    // From the two eyes and the mouth centre alone.
    static FaceFrame fromFeatures(QPointF leftEye, QPointF rightEye, QPointF mouth);

    // The square, upright; invalid when the features coincide.
    QRectF square() const;
    // The square turned so the eyes are level, resampled to side x side pixels; parts that
    // fall outside the image repeat its edge. Empty when the square is degenerate.
    cv::Mat chip(const cv::Mat& rgb, int side) const;

    double angle() const { return m_angle; }

private:
    QPointF m_centroid;
    double m_side = 0;
    double m_angle = 0; // radians, from the image's x axis to the line from left to right eye
};
