#pragma once

#include <QString>

#include <optional>

// Which version of the face descriptors made the faces of a scan-data file, kept in a small
// file of its own beside it ("scan-data.json" -> "scan-data.descriptors.json"), so the scan
// data's own format stays as it is and files written before the record existed still read.
namespace FaceDescriptorRecord {

// The record that belongs to this scan-data file.
QString pathBeside(const QString& scanDataFile);

// The recorded version; nothing when the record is missing or not one.
std::optional<int> read(const QString& scanDataFile);

// Replaces the record atomically. An empty string on success, else what failed.
QString write(const QString& scanDataFile, int version);

} // namespace FaceDescriptorRecord
