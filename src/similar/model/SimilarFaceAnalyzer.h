#pragma once

#include "platform/face/FaceNetworks.h"
#include "platform/face/NetworkPool.h"
#include "services/analysis/FaceDetectionService.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

// What the similar-face search looks at faces with. Both calls block, may run on several
// worker threads at once, and throw when they fail; the search never calls them on the GUI
// thread. Held by shared ownership, so work still running when the search's owner is gone
// keeps its networks alive.
class SimilarFaceAnalyzer {
public:
    virtual ~SimilarFaceAnalyzer() = default;
    // Faces in the detector's order, boxes normalised with the origin at the bottom-left.
    virtual std::vector<FaceObservation> detectFaces(const QImage& image) const = 0;
    virtual std::vector<float> embedding(const QImage& face) const = 0;
};

// The face networks installed beside the program, reading faces as the scan does and, since a
// search reads only a handful, each face together with its mirror image, their embeddings
// averaged. Both readings have the same calibration, so a search's face still matches the
// people the scan formed (cosine about 0.98 between the two readings of one face), while its
// scores against candidate photos, read the same way on both sides, move less with pose and
// light. Embeddings borrow networks from a pool, so the search's scoring lanes run their
// predictions side by side instead of queueing behind one network.
class ModelSimilarFaceAnalyzer final : public SimilarFaceAnalyzer {
public:
    // Loads the detection network and `embeddingNetworks` sets of the networks a face is read
    // with (at least one), side by side, from modelDirectory, or from beside the executable
    // when it is empty; throws FaceModelError when one is missing or unreadable. One set per
    // scoring lane keeps the first search's lanes from each stopping to load their own. Blocks
    // for a while, so it is made off the GUI thread.
    explicit ModelSimilarFaceAnalyzer(const QString& modelDirectory = {}, int embeddingNetworks = 1);

    std::vector<FaceObservation> detectFaces(const QImage& image) const override;
    std::vector<float> embedding(const QImage& face) const override;

private:
    FaceDetectionService m_detection;
    std::shared_ptr<NetworkPool<AlignedFaceEmbedder>> m_embeddings;
};
