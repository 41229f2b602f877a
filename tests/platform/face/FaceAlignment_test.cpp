#include "platform/face/FaceAlignment.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// The centre of the pixels of one pure colour in an RGB image; (-1, -1) when there are none.
QPointF centreOf(const cv::Mat& rgb, const cv::Vec3b& colour)
{
    double x = 0, y = 0, n = 0;
    for (int r = 0; r < rgb.rows; ++r)
        for (int c = 0; c < rgb.cols; ++c) {
            const cv::Vec3b p = rgb.at<cv::Vec3b>(r, c);
            // Interpolation blends the spots' edges with the background: count the cores.
            if (std::abs(p[0] - colour[0]) + std::abs(p[1] - colour[1]) + std::abs(p[2] - colour[2]) < 60) {
                x += c;
                y += r;
                ++n;
            }
        }
    return n ? QPointF(x / n, y / n) : QPointF(-1, -1);
}

} // namespace

// A face tilted by 30 degrees, at the chip's scale and three times larger: the chip has the
// eyes level and where the square puts them, whatever the face's size in the image.
TEST(FaceFrame, ChipTurnsTheEyesLevelAtTheSquaresScale)
{
    const cv::Vec3b red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    for (double scale : {1.0, 3.0}) {
        SCOPED_TRACE(scale);
        const double angle = 30 * M_PI / 180;
        const QPointF centre(150 * scale, 150 * scale);
        const QPointF along(std::cos(angle), std::sin(angle));
        const QPointF down(-std::sin(angle), std::cos(angle));
        const double eyes = 30 * scale;
        const QPointF leftEye = centre - along * eyes;
        const QPointF rightEye = centre + along * eyes;
        const QPointF mouth = centre + down * 60 * scale;
        cv::Mat rgb(int(300 * scale), int(300 * scale), CV_8UC3, cv::Scalar(128, 128, 128));
        const int spot = int(4 * scale);
        for (auto [point, colour] : {std::pair{leftEye, red}, {rightEye, green}, {mouth, blue}})
            cv::circle(rgb, cv::Point(int(std::lround(point.x())), int(std::lround(point.y()))), spot,
                       cv::Scalar(colour[0], colour[1], colour[2]), cv::FILLED);

        const FaceFrame frame = FaceFrame::fromFeatures(leftEye, rightEye, mouth);
        EXPECT_NEAR(frame.angle(), angle, 1e-9);
        const cv::Mat chip = frame.chip(rgb, 150);
        ASSERT_EQ(chip.size(), cv::Size(150, 150));

        // Side = mean mouth-to-eye distance / 0.45; the features' centroid sits halfway
        // across and 0.43 of the side down.
        const double side = std::hypot(30.0, 60.0) * scale / FaceFrame::kMouthToEyes;
        const double pixel = 150 / side; // chip pixels per image pixel
        const QPointF centroid(75, FaceFrame::kCentroidDown * 150);
        const QPointF expectedLeft = centroid + QPointF(-30 * scale, -20 * scale) * pixel;
        const QPointF expectedRight = centroid + QPointF(30 * scale, -20 * scale) * pixel;
        const QPointF expectedMouth = centroid + QPointF(0, 40 * scale) * pixel;
        for (auto [expected, colour] : {std::pair{expectedLeft, red}, {expectedRight, green}, {expectedMouth, blue}}) {
            const QPointF found = centreOf(chip, colour);
            EXPECT_NEAR(found.x(), expected.x(), 1.0);
            EXPECT_NEAR(found.y(), expected.y(), 1.0);
        }
    }
}

TEST(FaceFrame, SquareIsUprightAndDegenerateFeaturesGiveNoChip)
{
    const FaceFrame frame = FaceFrame::fromFeatures(QPointF(40, 50), QPointF(60, 50), QPointF(50, 70));
    const double side = std::hypot(10.0, 20.0) / FaceFrame::kMouthToEyes;
    const QRectF square = frame.square();
    EXPECT_NEAR(square.width(), side, 1e-9);
    EXPECT_NEAR(square.height(), side, 1e-9);
    EXPECT_NEAR(square.center().x(), 50, 1e-9);
    EXPECT_NEAR(square.top(), (50 + 50 + 70) / 3.0 - FaceFrame::kCentroidDown * side, 1e-9);

    const cv::Mat rgb(100, 100, CV_8UC3, cv::Scalar::all(0));
    const QPointF point(10, 10);
    EXPECT_TRUE(FaceFrame::fromFeatures(point, point, point).chip(rgb, 150).empty());
    EXPECT_TRUE(frame.chip(cv::Mat(), 150).empty());
}
