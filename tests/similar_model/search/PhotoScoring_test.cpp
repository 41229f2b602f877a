/*
 * Checks how a photo is scored against a query embedding, how a similarity is limited for
 * reporting, and which of several faces counts as the largest. Scoring runs on a drawn photo with
 * one flat colour per face, and the fake analyzer is given an embedding for each colour, so an
 * expected score shows which face was cropped and compared. The other two tests call their
 * functions directly on small tables.
 */
#include "similar_model/SimilarFixture.h"

#include "similar/model/PhotoScoring.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace {

// A 100 x 100 photo: the left half red, the right half blue. In normalised boxes (origin
// bottom-left) the left face is at x 0.1, the right one at x 0.6.
constexpr QRgb red = 0xC81E1E;
constexpr QRgb blue = 0x1E28DC;
// The boxes span x 0.1 to 0.4 and 0.6 to 0.9, so each crop stays on its own side of the colour
// edge at 0.5. A box that crossed it would mix the colours and blur which embedding applies.
const QRectF leftFace(0.1, 0.3, 0.3, 0.3);
const QRectF rightFace(0.6, 0.3, 0.3, 0.3);

QImage twoFacePhoto()
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // fromRgb ignores the alpha byte, which is 0 in these constants, so the fill is opaque.
    painter.fillRect(0, 0, 50, 100, QColor::fromRgb(red));
    painter.fillRect(50, 0, 50, 100, QColor::fromRgb(blue));
    return image;
}

FaceRecord face(std::optional<QRectF> box)
{
    FaceRecord record;
    record.boundingBox = box;
    return record;
}

} // namespace

TEST(PhotoScoring, ScoresTheBestComparableFace)
{
    // With this query a score is simply the embedding's first number: {0.6, 0.8} gives 0.6 * 1 +
    // 0.8 * 0 = 0.6.
    const std::vector<float> query{1.0f, 0.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        QList<FaceRecord> faces;
        std::vector<FaceObservation> detected;
        std::map<QRgb, std::vector<float>> embeddings;
        bool detectionFails;
        std::optional<double> expected;
        // How often the detector must run: 0 when every stored face has a box, 1 as soon as one
        // lacks it.
        int detections;
    };
    // In the second row red would score 1.0, yet 0.6 is expected: once detection runs, its faces
    // replace the stored boxes, and it found just the blue one. A colour left out of the map
    // stands for an embedding that fails.
    const std::vector<Case> cases = {
        {"stored boxes, best of two", {face(leftFace), face(rightFace)}, {}, {{red, {0.6f, 0.8f}}, {blue, {0.8f, 0.6f}}},
         false, 0.8, 0},
        {"one face without a box: every detected face counts", {face(leftFace), face(std::nullopt)},
         {{rightFace, rightFace}}, {{red, {1.0f, 0.0f}}, {blue, {0.6f, 0.8f}}}, false, 0.6, 1},
        {"no stored box at all", {face(std::nullopt)}, {{leftFace, leftFace}}, {{red, {0.6f, 0.8f}}}, false, 0.6, 1},
        {"detection error", {face(std::nullopt)}, {}, {{red, {1.0f, 0.0f}}}, true, std::nullopt, 1},
        {"nothing detected", {face(std::nullopt)}, {}, {{red, {1.0f, 0.0f}}}, false, std::nullopt, 1},
        {"box at the edge is clipped", {face(QRectF(-0.1, 0.3, 0.3, 0.3))}, {}, {{red, {0.6f, 0.8f}}}, false, 0.6, 0},
        {"box wholly outside is skipped", {face(QRectF(1.5, 0.3, 0.3, 0.3)), face(rightFace)}, {},
         {{blue, {0.6f, 0.8f}}}, false, 0.6, 0},
        {"other length still compares, as 0", {face(leftFace)}, {}, {{red, {1.0f, 0.0f, 0.0f}}}, false, 0.0, 0},
        {"negative best reports 0", {face(leftFace)}, {}, {{red, {-1.0f, 0.0f}}}, false, 0.0, 0},
        {"embedding that fails is skipped", {face(leftFace), face(rightFace)}, {}, {{blue, {0.6f, 0.8f}}}, false, 0.6, 0},
        {"every embedding fails", {face(leftFace)}, {}, {}, false, std::nullopt, 0},
        {"embedding not finite fails", {face(leftFace), face(rightFace)}, {}, {{red, {nan, 1.0f}}, {blue, {0.6f, 0.8f}}},
         false, 0.6, 0},
    };
    const QImage photo = twoFacePhoto();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new analyzer for each row keeps the detection count from carrying over.
        FakeSimilarAnalyzer analyzer;
        analyzer.faces = c.detected;
        analyzer.byColour = c.embeddings;
        analyzer.detectionFails = c.detectionFails;
        const std::optional<double> score = scorePhoto(photo, c.faces, query, analyzer);
        ASSERT_EQ(score.has_value(), c.expected.has_value());
        if (score) {
            EXPECT_NEAR(*score, *c.expected, 1e-6);
        }
        EXPECT_EQ(analyzer.detections, c.detections);
    }
}

TEST(PhotoScoring, SimilaritiesAreReportedWithinZeroAndOne)
{
    const std::vector<std::pair<double, double>> cases = {
        {0.5, 0.5}, {1.0000001, 1.0}, {-0.2, 0.0}, {std::nan(""), 0.0}, {-INFINITY, 0.0}, {0.0, 0.0}, {1.0, 1.0}};
    for (const auto& [given, reported] : cases)
        EXPECT_EQ(reportedSimilarity(given), reported) << given;
}

TEST(PhotoScoring, TheLargestFaceWinsAndTheFirstOfEquals)
{
    const QRectF small(0, 0, 0.1, 0.1);
    const QRectF large(0.5, 0.5, 0.3, 0.3);
    struct Case {
        std::vector<FaceObservation> faces;
        std::optional<std::size_t> chosen;
    };
    // The last row pairs 0.09 x 0.1 with 0.1 x 0.09: different shapes of equal area, so the
    // earlier one is kept.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{{small, small}}, 0},
        {{{small, small}, {large, large}, {small, small}}, 1},
        {{{large, large}, {large, large}}, 0},
        {{{QRectF(0, 0, 0.09, 0.1), {}}, {QRectF(0.2, 0, 0.1, 0.09), {}}}, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(largestFace(cases[i].faces), cases[i].chosen) << "case " << i;
}
