#pragma once

#include "platform/face/FaceAlignment.h"
#include "platform/face/FaceNetworks.h"
#include "platform/face/NetworkPool.h"

#include <QCoroTask>
#include <QImage>
#include <QRectF>

#include <memory>
#include <vector>

// One face found in an image.
struct FaceObservation {
    // Normalised to the image (fractions of width and height), origin bottom-left.
    QRectF boundingBox;
    // The detector's own box for the face, in the same units. Size rules (the smallest face
    // kept) read this one: boundingBox is derived from the landmarks and is much tighter.
    QRectF detectorBox;
};

// Finds the faces in one image. The single-shot detector locates each face with its eyes and
// mouth, and the reported box is the square those features put the face in, shrunk so that
// the 20 % margin of the analysis crop restores it; the embedding finds the exact features
// inside that crop. Any number of calls may run at once: each borrows its own network. Both
// forms throw FaceModelError when the network is missing, unreadable or fails.
class FaceDetectionService {
public:
    // Networks from modelDirectory, or from beside the executable when it is empty. They
    // are loaded when first needed, so a missing file is reported by the detection.
    explicit FaceDetectionService(const QString& modelDirectory = {});

    // Loads one network now, so a missing or unreadable file is reported here and the first
    // detection does not pay for the load. Blocks; throws FaceModelError.
    void preload() const;
    // For one of `lanes` threads about to detect side by side: loads one more network unless
    // `lanes` exist, so none of them stops to load one later. Blocks; throws FaceModelError.
    void loadForLane(int lanes) const { m_pool->loadOneUpTo(lanes); }

    // Faces in the detector's order (most confident first). Blocks the calling thread.
    std::vector<FaceObservation> detectFacesNow(const QImage& image) const;
    // The same on the global thread pool; the caller's thread never blocks.
    // The image is copied before the first suspension, so the reference need not outlive the call.
    QCoro::Task<std::vector<FaceObservation>> detectFaces(const QImage& image) const;

    // The box the app reports for a face in this frame, in the frame's pixels.
    static QRectF reportedBox(const FaceFrame& frame);

private:
    std::shared_ptr<NetworkPool<FaceDetectorNetwork>> m_pool;
};
