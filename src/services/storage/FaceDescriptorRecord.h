#pragma once

#include <QString>

#include <optional>

// Which version of the face descriptors made the faces of a scan-data file, in a small file
// of its own beside it ("scan-data.json" -> "scan-data.descriptors.json"). The data now
// carries its version itself; the record still tells it for files written before that, and
// to older builds, which read only the record.
namespace FaceDescriptorRecord {

// The record that belongs to this scan-data file.
QString pathBeside(const QString& scanDataFile);

// The recorded version; nothing when the record is missing or not one.
std::optional<int> read(const QString& scanDataFile);

// Replaces the record atomically. An empty string on success, else what failed.
QString write(const QString& scanDataFile, int version);

} // namespace FaceDescriptorRecord
