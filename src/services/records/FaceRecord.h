#pragma once

#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

// One detected face. The box is normalised to the image (fractions of width and height)
// with a bottom-left origin and y growing upward, exactly as detection reported it.
struct FaceRecord {
    QUuid id;
    QUuid personID;
    QString assetLocalIdentifier;
    std::optional<QRectF> boundingBox = std::nullopt;

    friend bool operator==(const FaceRecord&, const FaceRecord&) = default;
};

// Moved as bytes when a list of them grows: a library's records are moved in one go rather
// than one by one.
Q_DECLARE_TYPEINFO(FaceRecord, Q_RELOCATABLE_TYPE);

