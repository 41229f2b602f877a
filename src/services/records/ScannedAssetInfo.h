#pragma once

#include "platform/core/Date.h"

#include <QString>

#include <optional>

// The facts about one analysed photo. A photo whose image could not be loaded keeps only
// its source label and capture date.
struct ScannedAssetInfo {
    QString sourceLabel;
    std::optional<Date> captureDate;
    std::optional<QString> duplicateHash; // 64 lowercase hexadecimal characters
    std::optional<quint64> perceptualHash;
    std::optional<qint64> pixelCount; // width × height, only when both are known
    std::optional<qint64> pixelWidth;
    std::optional<qint64> pixelHeight;
    std::optional<qint64> fileSizeBytes; // local files only

    friend bool operator==(const ScannedAssetInfo&, const ScannedAssetInfo&) = default;
};
