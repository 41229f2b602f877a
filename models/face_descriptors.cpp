// Prints the uncalibrated descriptor of every face the application finds in the given
// photos, cropped and aligned exactly as the scan does it. models/calibrate reads its output.
//
//   face_descriptors <descriptor.onnx> <photo>...
// Output: one line per face, "<photo>\t<face index>\t<x y w h of its box>\t<128 numbers>".
#include "platform/face/FaceModelError.h"
#include "platform/face/FaceNetworks.h"
#include "services/analysis/FaceDetectionService.h"
#include "services/analysis/ImageAnalysis.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s descriptor.onnx photo...\n", argv[0]);
        return 2;
    }
    try {
        const QFileInfo model(QString::fromLocal8Bit(argv[1]));
        // The landmark network from beside this program, the descriptor from the given file.
        AlignedFaceEmbedder descriptor({}, model.absoluteFilePath());
        const FaceDetectionService detection;
        for (int i = 2; i < argc; ++i) {
            const QImage photo = downscaled(QImage(QString::fromLocal8Bit(argv[i])), 1024).value_or(QImage());
            if (photo.isNull()) {
                std::fprintf(stderr, "cannot read %s\n", argv[i]);
                return 1;
            }
            int index = 0;
            for (const FaceObservation& face : detection.detectFacesNow(photo)) {
                if (photo.width() * face.detectorBox.width() < 40)
                    continue;
                const auto crop = cropFace(photo, face.boundingBox, 0.2);
                if (!crop)
                    continue;
                const std::vector<float> values = descriptor.embed(rgbPixels(*crop));
                const QRectF& box = face.boundingBox;
                std::printf("%s\t%d\t%.6f %.6f %.6f %.6f\t", argv[i], index++, box.x(), box.y(), box.width(), box.height());
                for (float v : values)
                    std::printf(" %.9g", double(v));
                std::printf("\n");
            }
        }
    } catch (const FaceModelError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
