#pragma once

#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>
#include <span>
#include <vector>

// One person: the running mean of the embeddings of its faces, and the face shown as its
// thumbnail (box in the same normalised bottom-left-origin form as FaceRecord).
struct PersonRecord {
    QUuid id;
    QString name;
    std::vector<float> representativeEmbedding;
    qint64 faceCount = 0;
    QString representativeAssetID;
    std::optional<QRectF> representativeFaceBox = std::nullopt;

    // Folds one more embedding into the running mean and counts it. An embedding of another
    // length is ignored. A negative count (a damaged file) counts as 0; a count that cannot
    // be raised any further leaves the person unchanged.
    void addEmbedding(std::span<const float> embedding);

    friend bool operator==(const PersonRecord&, const PersonRecord&) = default;
};

// Moved as bytes when a list of them grows: a library's records are moved in one go rather
// than one by one.
Q_DECLARE_TYPEINFO(PersonRecord, Q_RELOCATABLE_TYPE);

