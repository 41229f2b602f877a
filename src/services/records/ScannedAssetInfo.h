#pragma once

#include "platform/core/Date.h"

#include <QString>

#include <optional>

// The facts about one analysed photo. A photo whose image could not be loaded keeps only
// its source label and capture date.
struct ScannedAssetInfo {
    QString sourceLabel;
    std::optional<Date> captureDate = std::nullopt;
    std::optional<QString> duplicateHash = std::nullopt; // 64 lowercase hexadecimal characters
    std::optional<quint64> perceptualHash = std::nullopt;
    std::optional<qint64> pixelCount = std::nullopt; // width × height, only when both are known
    std::optional<qint64> pixelWidth = std::nullopt;
    std::optional<qint64> pixelHeight = std::nullopt;
    std::optional<qint64> fileSizeBytes = std::nullopt; // local files only

    friend bool operator==(const ScannedAssetInfo&, const ScannedAssetInfo&) = default;
};

// Moved as bytes when a list of them grows: a library's records are moved in one go rather
// than one by one.
Q_DECLARE_TYPEINFO(ScannedAssetInfo, Q_RELOCATABLE_TYPE);

