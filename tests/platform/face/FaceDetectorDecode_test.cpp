#include "platform/face/FaceModelError.h"
#include "platform/face/FaceNetworks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Detector = FaceDetectorNetwork;

// An all-rejecting network output with some anchors set: {row, column, logit, dx, dy, w, h}.
struct Anchor {
    int row, column;
    float logit, dx, dy, width, height;
};

cv::Mat output(std::initializer_list<Anchor> anchors)
{
    cv::Mat values(Detector::kGrid * Detector::kGrid, Detector::kValuesPerAnchor, CV_32F, cv::Scalar(-10));
    for (const Anchor& a : anchors) {
        float* row = values.ptr<float>(a.row * Detector::kGrid + a.column);
        row[0] = a.logit;
        row[1] = a.dx;
        row[2] = a.dy;
        row[3] = a.width;
        row[4] = a.height;
    }
    return values;
}

} // namespace

TEST(FaceDetectorDecode, BoxesAreAnchorCentresPlusOffsetsScaledToTheImage)
{
    // Anchor centres lie at (cell + 0.5) * 4 input pixels; the scale maps input to image pixels.
    const auto boxes = Detector::decode(output({{10, 20, 2.0f, 1.5f, -2.0f, 30, 40}}), 2.0, "d");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rect, QRectF(2 * (83.5 - 15), 2 * (40 - 20), 60, 80));
    EXPECT_NEAR(boxes[0].score, 1 / (1 + std::exp(-2.0)), 1e-6);
}

TEST(FaceDetectorDecode, KeyPointsAreAnchorCentresPlusOffsetsScaledToTheImage)
{
    cv::Mat values = output({{10, 20, 2.0f, 0, 0, 30, 40}});
    float* row = values.ptr<float>(10 * Detector::kGrid + 20);
    for (int k = 0; k < 6; ++k) {
        row[5 + 2 * k] = float(k) - 3;      // x offsets -3 ... 2
        row[6 + 2 * k] = 2 * float(k) + 1;  // y offsets 1 ... 11
    }
    const auto boxes = Detector::decode(values, 2.0, "d");
    ASSERT_EQ(boxes.size(), 1u);
    // The anchor's centre is (82, 42) input pixels.
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(boxes[0].keyPoints[k], QPointF(2 * (82 + double(k) - 3), 2 * (42 + 2 * double(k) + 1))) << k;
}

TEST(FaceDetectorDecode, ThresholdSuppressionAndOrder)
{
    const auto boxes = Detector::decode(output({
                                            {5, 5, 1.0f, 0, 0, 20, 20},      // overlaps the next, weaker
                                            {5, 6, 3.0f, -2, 0, 20, 20},     // strongest
                                            {30, 30, 0.0f, 0, 0, 16, 16},    // exactly 0.5: kept
                                            {40, 10, -0.01f, 0, 0, 16, 16},  // just under 0.5
                                            {20, 40, 0.5f, 0, 0, 0, 16},     // empty box
                                        }),
                                        1.0, "d");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rect.center(), QPointF(24, 22));
    EXPECT_EQ(boxes[1].rect.center(), QPointF(122, 122));
    EXPECT_FLOAT_EQ(boxes[1].score, 0.5f);
}

TEST(FaceDetectorDecode, SuppressionKeepsBoxesThatOverlapLittle)
{
    // Two faces side by side whose boxes share a sliver are both kept.
    const auto boxes = Detector::suppressed({{QRectF(0, 0, 10, 10), 0.9f, {}}, {QRectF(8, 0, 10, 10), 0.8f, {}},
                                             {QRectF(1, 1, 10, 10), 0.7f, {}}});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rect, QRectF(8, 0, 10, 10));
}

TEST(FaceDetectorDecode, OutputOfTheWrongSizeIsAModelError)
{
    EXPECT_THROW(Detector::decode(cv::Mat(100, 17, CV_32F, cv::Scalar(0)), 1.0, "d"), FaceModelError);
    EXPECT_THROW(Detector::decode(cv::Mat(), 1.0, "d"), FaceModelError);
}
