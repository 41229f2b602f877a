#pragma once

#include <QString>

#include <optional>

// The scan reads every photo at this size at most: the faces and fingerprints it records are
// those of this decoded copy.
inline constexpr int analysisMaxDimension = 1024;

// The exact-match hash the scan records for the picture in a file, worked out again from the
// file as it is now: what tells a photo that changed since the scan from one that did not.
// None when the file cannot be decoded. Any thread.
std::optional<QString> currentDuplicateHash(const QString& path);
