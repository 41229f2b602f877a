#pragma once

#include "platform/face/FaceNetworks.h"
#include "platform/face/NetworkPool.h"

#include <QCoroTask>
#include <QImage>

#include <memory>
#include <vector>

// Turns the image of one cropped face into an embedding that face matching compares by
// cosine similarity: the face's features are found in the crop and the face is cut out
// level before the network reads it (see AlignedFaceEmbedder). A network object runs one
// prediction at a time, so concurrent callers each borrow their own from the service's pool
// (loaded on demand, kept for reuse) rather than wait for one another.
class FaceEmbeddingService {
public:
    // Loads the embedding network from modelDirectory, or from beside the executable when
    // it is empty. Throws FaceModelError when it, or one of the detection networks that a
    // scan needs beside it, is missing or unreadable: a scan must not start without them.
    explicit FaceEmbeddingService(const QString& modelDirectory = {});
    FaceEmbeddingService(const FaceEmbeddingService&) = delete;
    FaceEmbeddingService& operator=(const FaceEmbeddingService&) = delete;

    // Throws FaceModelError when a network fails or the crop holds nothing to read. Safe to
    // call from any thread.
    std::vector<float> embeddingNow(const QImage& face) const;
    // The same on the global thread pool; the face is copied before the first suspension.
    // The service must outlive the returned task.
    QCoro::Task<std::vector<float>> embedding(const QImage& face) const;
    // For one of `lanes` threads about to embed side by side: loads one more network unless
    // `lanes` exist, so none of them stops to load one later. Blocks; throws FaceModelError.
    void loadForLane(int lanes) const { m_embedders->loadOneUpTo(lanes); }

private:
    std::unique_ptr<NetworkPool<AlignedFaceEmbedder>> m_embedders;
};
