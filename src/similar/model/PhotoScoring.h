#pragma once

#include "services/analysis/FaceDetectionService.h"
#include "services/records/FaceRecord.h"

#include <QImage>
#include <QList>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

class SimilarFaceAnalyzer;

// The pixel work of a similar-face search, free of state and safe on any thread.

// The margin every face is cropped with, for the query and the candidates alike, so equal
// boxes give equal crops.
inline constexpr double similarFacePadding = 0.2;

// The face with the largest box area; of equally large faces the first. Nothing when empty.
std::optional<std::size_t> largestFace(const std::vector<FaceObservation>& faces);

// Whether an embedding can be compared at all: every value finite.
bool isFiniteEmbedding(std::span<const float> embedding);

// A similarity as results report it: within 0...1, and 0 for NaN, so no ordering or
// threshold ever sees a NaN.
double reportedSimilarity(double similarity);

using FaceEmbeddings = std::vector<std::vector<float>>;

// The embeddings of the photo's faces to compare: of the stored boxes when every matched
// face has one, otherwise of every face detected afresh on the image, whoever's it is. A
// face that cannot be cropped or embedded, or whose embedding is not finite, is left out;
// nothing when detection failed. Blocks.
std::optional<FaceEmbeddings> faceEmbeddings(const QImage& image, const QList<FaceRecord>& faces,
                                             const SimilarFaceAnalyzer& analyzer);

// The best similarity of the query to any of the embeddings, reported as above; nothing
// when there is none.
std::optional<double> bestSimilarity(const FaceEmbeddings& embeddings, std::span<const float> queryEmbedding);

// The best similarity between the query face and any face on the photo, reported as above;
// nothing when no face could be compared. The stored boxes are used when every matched face
// has one; otherwise the faces are detected afresh on the image and every detected face,
// whoever's it is, is compared. A face that cannot be cropped or embedded, or whose
// embedding is not finite, is skipped; a failed detection gives nothing. Blocks.
std::optional<double> scorePhoto(const QImage& image, const QList<FaceRecord>& faces,
                                 std::span<const float> queryEmbedding, const SimilarFaceAnalyzer& analyzer);
