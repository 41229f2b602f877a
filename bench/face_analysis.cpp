// Milliseconds per demo photo decoded at 1024 pixels, on one thread, split into decoding,
// the detector, and per face the landmark network with the level chip cut from its crop and
// the embedding network reading the chip.
#include "BenchSize.h"
#include "platform/face/FaceAlignment.h"
#include "platform/face/FaceNetworks.h"
#include "services/analysis/ImageAnalysis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <opencv2/core.hpp>

#include <cstdio>
#include <exception>

namespace {

// Rounds per photo; the per-photo times are sums over the rounds divided by this number.
const int kRounds = benchSize(5, 1);
const int kSamples = benchSize(6, 1);

// Reads nanoseconds so that fractions of a millisecond survive; short steps would otherwise round
// down to zero.
double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Keeps OpenCV's own parallel loops on the calling thread, so the times do not depend on the
    // number of cores.
    cv::setNumThreads(1);
    try {
        FaceDetectorNetwork detector;
        FaceLandmarksNetwork landmarks;
        FaceEmbeddingNetwork embedding;
        // One untimed pass, so first-use costs (allocation, kernel selection) are not counted.
        {
            const cv::Mat warm = rgbPixels(downscaled(QImage(QStringLiteral(TRELVANE_SOURCE_DIR
                "/.deps/_vladmandic_face-api/demo/sample1.jpg")), 1024).value_or(QImage()));
            for (const auto& box : detector.detect(warm))
                landmarks.locate(warm, box.rect);
            // Only the run matters here, not what the corner shows. The square must lie inside the
            // photo, or OpenCV throws and the run ends in the catch below.
            embedding.run(FaceEmbeddingNetwork::input(warm(cv::Rect(0, 0, 150, 150))));
        }
        double decode = 0, detect = 0, locate = 0, embed = 0;
        int photos = 0, faces = 0;
        std::printf("%-12s %8s %10s %10s %12s %6s\n", "photo", "decode", "detector", "landmarks", "embedding", "faces");
        for (int n = 1; n <= kSamples; ++n) {
            const QString path = QStringLiteral(TRELVANE_SOURCE_DIR "/.deps/_vladmandic_face-api/demo/sample%1.jpg").arg(n);
            double d = 0, t = 0, l = 0, e = 0;
            int found = 0;
            for (int round = 0; round < kRounds; ++round) {
                QElapsedTimer timer;
                timer.start();
                const QImage photo = downscaled(QImage(path), 1024).value_or(QImage());
                const cv::Mat rgb = rgbPixels(photo);
                // Decoding therefore includes the downscaling and the conversion to an RGB matrix.
                // The null check follows the reading, so it is not timed.
                d += milliseconds(timer);
                if (photo.isNull()) {
                    std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                    return 1;
                }
                timer.restart();
                const auto boxes = detector.detect(rgb);
                t += milliseconds(timer);
                // Overwritten rather than summed: each round sees the same photo, so one round's
                // count stands for the photo.
                found = int(boxes.size());
                for (const auto& box : boxes) {
                    const QRectF square = FaceFrame::fromFeatures(box.keyPoints[DetectorBox::kEye], box.keyPoints[DetectorBox::kOtherEye],
                                                                  box.keyPoints[DetectorBox::kMouth]).square();
                    // Turns the pixel square into fractions of the photo with y measured from the
                    // bottom edge. In a photo 1000 pixels high, a square whose lower edge is at
                    // 400 gets y = 1 - 0.4 = 0.6.
                    const QRectF normalised(square.x() / photo.width(), 1 - square.bottom() / photo.height(),
                                            square.width() / photo.width(), square.height() / photo.height());
                    const auto crop = cropFace(photo, normalised, 0);
                    if (!crop)
                        continue;
                    const cv::Mat face = rgbPixels(*crop);
                    timer.restart();
                    // The crop already is the face, so its whole area is passed as the face box,
                    // and the points come back for the same matrix the chip is cut from. Cropping
                    // and conversion happen before the restart and stay out of the time.
                    const auto points = landmarks.locate(face, QRectF(0, 0, face.cols, face.rows));
                    const cv::Mat chip = FaceFrame::fromLandmarks(points).chip(face, FaceEmbeddingNetwork::kInputSize);
                    l += milliseconds(timer);
                    timer.restart();
                    embedding.run(FaceEmbeddingNetwork::input(chip));
                    e += milliseconds(timer);
                }
            }
            // The sums cover all rounds and faces: with 5 rounds and 2 faces, 30 ms of landmarks
            // print as 30 / 10 = 3.00 ms. A photo without faces prints zero instead of dividing by
            // zero.
            const double perFace = found ? 1.0 / (kRounds * found) : 0;
            std::printf("sample%d.jpg %8.1f %10.1f %10.2f %12.2f %6d\n", n, d / kRounds, t / kRounds, l * perFace,
                        e * perFace, found);
            decode += d / kRounds;
            detect += t / kRounds;
            // Kept as a total per photo, not per face, because the last line divides by all faces.
            // Totals of 4 ms for one face and 6 ms for three give 10 / 4 = 2.5 ms, so each face
            // weighs the same.
            locate += l / kRounds;
            embed += e / kRounds;
            photos += 1;
            faces += found;
        }
        // Without a face the per-face means below would divide by zero.
        if (faces == 0) {
            std::fprintf(stderr, "no face found in the demo photos\n");
            return 1;
        }
        std::printf("mean per photo: decode %.1f ms, detector %.1f ms; per face: landmarks %.2f ms, embedding %.2f ms\n",
                    decode / photos, detect / photos, locate / faces, embed / faces);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
