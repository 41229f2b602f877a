/*
 * Turns a photo into face embeddings and compares them with a query embedding. scorePhoto() chains
 * the two steps: faceEmbeddings() picks the boxes, crops and embeds each face, and
 * bestSimilarity() keeps the highest cosine. A failed detection ends the photo's scoring, while a
 * failure on one face only drops that face.
 */
#include "similar/model/PhotoScoring.h"

#include "services/analysis/FaceMatching.h"
#include "services/analysis/ImageAnalysis.h"
#include "similar/model/SimilarFaceAnalyzer.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcScoring, "trelvane.similar.scoring")

std::optional<std::size_t> largestFace(const std::vector<FaceObservation>& faces)
{
    // The first face is taken whatever its area, even 0; later ones must be strictly larger. Areas
    // of 4, 9 and 9 choose index 1.
    std::optional<std::size_t> chosen;
    double largestArea = 0;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const double area = faces[i].boundingBox.width() * faces[i].boundingBox.height();
        if (!chosen || area > largestArea) {
            chosen = i;
            largestArea = area;
        }
    }
    return chosen;
}

bool isFiniteEmbedding(std::span<const float> embedding)
{
    // An empty embedding passes too, as it holds no value that fails.
    return std::all_of(embedding.begin(), embedding.end(), [](float value) { return std::isfinite(value); });
}

double reportedSimilarity(double similarity)
{
    // Tested before clamping, because comparisons with NaN are false and the clamp would hand it
    // back.
    if (std::isnan(similarity))
        return 0;
    return std::clamp(similarity, 0.0, 1.0);
}

namespace {

// The boxes to compare: the stored ones when every face has one, else detected afresh.
std::optional<QList<QRectF>> boxesToCompare(const QImage& image, const QList<FaceRecord>& faces,
                                            const SimilarFaceAnalyzer& analyzer)
{
    QList<QRectF> boxes;
    for (const FaceRecord& face : faces)
        if (face.boundingBox)
            boxes.append(*face.boundingBox);
    // One missing box discards the stored ones: with 2 boxes for 3 faces, detection runs instead.
    // It also runs when there are no faces at all.
    if (!boxes.isEmpty() && boxes.size() == faces.size())
        return boxes;
    boxes.clear();
    try {
        for (const FaceObservation& found : analyzer.detectFaces(image))
            boxes.append(found.boundingBox);
    } catch (const std::exception& e) {
        qCWarning(lcScoring) << "detection failed:" << e.what();
        return std::nullopt;
    } catch (...) {
        qCWarning(lcScoring) << "detection failed";
        return std::nullopt;
    }
    return boxes;
}

} // namespace

std::optional<FaceEmbeddings> faceEmbeddings(const QImage& image, const QList<FaceRecord>& faces,
                                             const SimilarFaceAnalyzer& analyzer)
{
    // Nothing means detection failed; an empty list means it found no face, and yields empty
    // embeddings.
    const std::optional<QList<QRectF>> boxes = boxesToCompare(image, faces, analyzer);
    if (!boxes)
        return std::nullopt;
    FaceEmbeddings embeddings;
    for (const QRectF& box : *boxes) {
        const std::optional<QImage> crop = cropFace(image, box, similarFacePadding);
        if (!crop || crop->isNull())
            continue;
        try {
            std::vector<float> embedding = analyzer.embedding(*crop);
            if (isFiniteEmbedding(embedding))
                embeddings.push_back(std::move(embedding));
        } catch (const std::exception& e) {
            qCDebug(lcScoring) << "embedding failed:" << e.what();
        } catch (...) {
            qCDebug(lcScoring) << "embedding failed";
        }
    }
    return embeddings;
}

std::optional<double> bestSimilarity(const FaceEmbeddings& embeddings, std::span<const float> queryEmbedding)
{
    // Kept optional to tell "no faces" from a low score. Comparison starts at -1, the lowest
    // cosine, so -0.3 and -0.1 give -0.1, reported as 0.
    std::optional<double> best;
    for (const std::vector<float>& embedding : embeddings)
        best = std::max(best.value_or(-1.0), double(cosineSimilarity(queryEmbedding, embedding)));
    if (!best)
        return std::nullopt;
    return reportedSimilarity(*best);
}

std::optional<double> scorePhoto(const QImage& image, const QList<FaceRecord>& faces,
                                 std::span<const float> queryEmbedding, const SimilarFaceAnalyzer& analyzer)
{
    // Failed detection and a photo without a usable face both end as nothing, not as a score of 0.
    const std::optional<FaceEmbeddings> embeddings = faceEmbeddings(image, faces, analyzer);
    if (!embeddings)
        return std::nullopt;
    return bestSimilarity(*embeddings, queryEmbedding);
}
