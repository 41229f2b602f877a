#include "services/FaceFixtures.h"

#include "services/analysis/FaceDetectionService.h"
#include "services/analysis/FaceEmbeddingService.h"
#include "services/analysis/ImageAnalysis.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// Records the size of every crop it is handed and embeds it as its width.
struct RecordingEmbedder {
    // In the order of the calls, so entry i belongs to the i-th face that was embedded, not the
    // i-th that was detected.
    std::vector<QSize> crops;
    std::vector<float> operator()(const QImage& face)
    {
        crops.push_back(face.size());
        // One finite value is enough to get past the check that drops non-finite embeddings.
        return {float(face.width())};
    }
};

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkGray);
    return image;
}

// A face whose detector box is the reported box.
FaceObservation observed(const QRectF& box)
{
    // The reported box comes first and the detector's box second; the lists below that spell out
    // both rely on this order.
    return {box, box};
}

} // namespace

TEST(EmbedFaces, FacesWhoseDetectorBoxIsNarrowerThanFortyPixelsAreSkipped)
{
    // At a width of 1024, 40 pixels are 40 / 1024 = 0.0390625, which a double holds exactly. The
    // second face therefore tests the limit itself, without rounding.
    const QImage image = canvas(1024, 768);
    // The rule reads the detector's box; the reported box is only what is cropped.
    const std::vector<FaceObservation> faces = {
        {QRectF(0.1, 0.1, 0.039, 0.05), QRectF(0.1, 0.1, 0.039, 0.05)},          // 39.9 pixels
        {QRectF(0.5, 0.5, 0.0390625, 0.05), QRectF(0.5, 0.5, 0.0390625, 0.05)},  // exactly 40
        {QRectF(0.3, 0.3, 0.03, 0.04), QRectF(0.29, 0.29, 0.05, 0.06)},          // 51 detected, 31 reported
        {QRectF(0.7, 0.3, 0.05, 0.06), QRectF(0.7, 0.3, 0.039, 0.05)}};          // 51 reported, 39.9 detected
    RecordingEmbedder embedder;
    // std::ref makes the calls reach this very object; a copy would keep the recorded crops to
    // itself.
    const auto kept = embedFaces(image, faces, std::ref(embedder));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].boundingBox, faces[1].boundingBox);
    EXPECT_EQ(kept[1].boundingBox, faces[2].boundingBox);
    // A face that is too narrow must not even reach the embedder, so there are two crops and not
    // four.
    ASSERT_EQ(embedder.crops.size(), 2u);
    EXPECT_EQ(embedder.crops[0].width(), 56); // 40 pixels and 8 on each side
}

TEST(EmbedFaces, BorderFacesAreCroppedAndOutsideOnesSkipped)
{
    const QImage image = canvas(400, 400);
    const std::vector<FaceObservation> faces = {observed(QRectF(-0.05, 0.4, 0.2, 0.2)),  // half past the left edge
                                                observed(QRectF(1.3, 0.4, 0.2, 0.2)),    // wholly outside
                                                observed(QRectF(0.4, 0.4, 0.2, 0.2))};
    RecordingEmbedder embedder;
    const auto kept = embedFaces(image, faces, std::ref(embedder));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].boundingBox, faces[0].boundingBox); // the box as detected, not the crop
    EXPECT_EQ(kept[1].boundingBox, faces[2].boundingBox);
    // The box runs from -20 to 60 pixels. A margin of 16, a fifth of 80, makes that -36 to 76, and
    // clipping at the edge leaves 76. The height is 80 + 2 * 16 = 112.
    EXPECT_EQ(embedder.crops[0], QSize(76, 112));
    EXPECT_EQ(embedder.crops[1], QSize(112, 112));
}

TEST(EmbedFaces, FailedAndNonFiniteEmbeddingsAreLeftOut)
{
    const QImage image = canvas(400, 400);
    const std::vector<FaceObservation> faces = {observed(QRectF(0.1, 0.1, 0.2, 0.2)), observed(QRectF(0.4, 0.4, 0.2, 0.2)),
                                                observed(QRectF(0.6, 0.1, 0.2, 0.2)), observed(QRectF(0.1, 0.6, 0.2, 0.2))};
    // The outcome depends on the order of the calls: face 0 throws, 1 returns a NaN, 2 an infinity
    // and 3 a good embedding.
    int call = 0;
    const auto kept = embedFaces(image, faces, [&](const QImage&) -> std::vector<float> {
        switch (call++) {
        case 0: throw std::runtime_error("prediction failed");
        case 1: return {1.0f, std::numeric_limits<float>::quiet_NaN()};
        case 2: return {std::numeric_limits<float>::infinity(), 0.0f};
        default: return {0.5f, 0.5f};
        }
    });
    // All four were tried, so neither the exception nor the bad values ended the loop.
    EXPECT_EQ(call, 4);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].boundingBox, faces[3].boundingBox);
}

TEST(EmbedFaces, NothingIsEmbeddedAfterAStop)
{
    const QImage image = canvas(400, 400);
    const std::vector<FaceObservation> faces = {observed(QRectF(0.1, 0.1, 0.2, 0.2)), observed(QRectF(0.4, 0.4, 0.2, 0.2)),
                                                observed(QRectF(0.6, 0.1, 0.2, 0.2))};
    // Cancelled from inside the second call, that is, while a face is being embedded.
    CancellationToken stop;
    int calls = 0;
    const auto kept = embedFaces(
        image, faces,
        [&](const QImage&) {
            if (++calls == 2)
                stop.cancel();
            return std::vector<float>{1.0f};
        },
        stop);
    // Three faces were offered; the token is looked at before the third.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(kept.size(), 2u); // the one in progress finishes; no further one starts
}

TEST(AnalyzeImage, FingerprintsComeFromTheSmallCopyAndFacesFromTheFullImage)
{
    const FaceEmbeddingService embedding;
    const FaceDetectionService detection;
    const QImage photo = demoPhoto(4);
    const ImageAnalysis analysis = analyzeImage(photo, embedding, detection);
    EXPECT_TRUE(analysis.detectionSucceeded);
    // The same limit of 512 that the analysis uses. Fingerprints taken from the full photo could
    // differ from these.
    const QImage small = *downscaled(photo, 512);
    EXPECT_EQ(analysis.duplicateHash, duplicateHash(small));
    EXPECT_EQ(analysis.perceptualHash, perceptualHash(small));
    const auto detected = detection.detectFacesNow(photo);
    // Equal counts mean that no face in this photo was dropped as too narrow, so index i is the
    // same face in both lists.
    ASSERT_EQ(analysis.faces.size(), detected.size());
    for (size_t i = 0; i < detected.size(); ++i) {
        EXPECT_EQ(analysis.faces[i].boundingBox, detected[i].boundingBox);
        EXPECT_EQ(analysis.faces[i].embedding.size(), 129u);
    }
}

// The distant faces of a group photo come out of the detector at 45 to 65 pixels, while
// the square reported for them is about a third smaller.
TEST(AnalyzeImage, EveryFaceTheDetectorFindsAtFortyPixelsOrMoreInAScaledDownGroupPhotoIsStored)
{
    const FaceEmbeddingService embedding;
    const FaceDetectionService detection;
    const struct {
        int sample;
        int longerSide;
        size_t faces;
    } cases[] = {{4, 512, 4}, {6, 672, 4}};
    for (const auto& c : cases) {
        const QImage photo = *downscaled(QImage(demoPhotoPath(c.sample)), c.longerSide);
        const auto detected = detection.detectFacesNow(photo);
        const auto wideEnough = size_t(std::count_if(detected.begin(), detected.end(), [&](const FaceObservation& f) {
            // The box is a fraction of the photo, so it is multiplied by the width of the scaled
            // photo to get pixels.
            return f.detectorBox.width() * photo.width() >= 40;
        }));
        // Fixes the count itself; otherwise the next check would also pass if nothing were found
        // on either side.
        EXPECT_EQ(wideEnough, c.faces) << "sample" << c.sample;
        EXPECT_EQ(analyzeImage(photo, embedding, detection).faces.size(), wideEnough) << "sample" << c.sample;
    }
}

TEST(AnalyzeImage, FailedDetectionKeepsTheFingerprints)
{
    QTemporaryDir empty;
    const FaceEmbeddingService embedding;
    // Building the service on a folder without networks does not throw here. The failure appears
    // during the analysis, as detectionSucceeded being false.
    const FaceDetectionService broken(empty.path());
    const ImageAnalysis analysis = analyzeImage(demoPhoto(2), embedding, broken);
    EXPECT_FALSE(analysis.detectionSucceeded);
    EXPECT_TRUE(analysis.faces.empty());
    EXPECT_TRUE(analysis.duplicateHash.has_value());
    EXPECT_TRUE(analysis.perceptualHash.has_value());
}

TEST(AnalyzeImage, AStoppedAnalysisDetectsNothingAndSaysSo)
{
    const FaceEmbeddingService embedding;
    const FaceDetectionService detection;
    CancellationToken stop;
    // Cancelled before the analysis begins. An empty list of faces would look like a photo without
    // people, so the flag has to tell the two apart.
    stop.cancel();
    const ImageAnalysis analysis = analyzeImage(demoPhoto(4), embedding, detection, stop);
    EXPECT_FALSE(analysis.detectionSucceeded);
    EXPECT_TRUE(analysis.faces.empty());
}

TEST(AnalyzeImage, NoFacesStillSucceeds)
{
    const FaceEmbeddingService embedding;
    const FaceDetectionService detection;
    const ImageAnalysis analysis = analyzeImage(canvas(300, 200), embedding, detection);
    EXPECT_TRUE(analysis.detectionSucceeded);
    EXPECT_TRUE(analysis.faces.empty());
    // A plain canvas has no cell brighter than its right neighbour, so every bit is clear. The
    // comparison also fails if the hash is absent, since an empty optional never equals 0.
    EXPECT_EQ(analysis.perceptualHash, 0u);
}
