#pragma once

#include "services/records/FolderSource.h"
#include "services/records/LibraryScanData.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The stored JSON forms of the records: compact UTF-8, "/" escaped as "\/", floats in
// shortest round-trip form, UUIDs upper-case, optional fields left out when empty.
// Decoding is strict and all or nothing: a missing required key, a wrong type anywhere, a
// fraction in an integer field, a malformed UUID or rectangle fails the whole document.
// Unknown keys are ignored, though their values must still be valid JSON nested no deeper
// than 512 levels; a null counts as a missing key.
template <typename T>
struct JsonResult {
    std::optional<T> value;
    QString error; // why it failed, when value is empty

    explicit operator bool() const { return value.has_value(); }
    static JsonResult failure(QString why) { return {std::nullopt, std::move(why)}; }
};

// Encoding fails as a whole only on a non-finite number.
JsonResult<QByteArray> encodeJson(const FaceRecord& face);
JsonResult<QByteArray> encodeJson(const PersonRecord& person);
JsonResult<QByteArray> encodeJson(const ScannedAssetInfo& info);
JsonResult<QByteArray> encodeJson(const LibraryScanData& data);
JsonResult<QByteArray> encodeJson(const QList<FolderSource>& sources);

// Streams the encoding of the scan data to `sink` in chunks of about a megabyte instead of
// building it in memory. Returns an empty string on success, else why it failed (a
// non-finite number, or the sink refusing a chunk); the sink may then hold part of it.
QString encodeJson(const LibraryScanData& data, const std::function<bool(QByteArrayView chunk)>& sink);

// Defined for FaceRecord, PersonRecord, ScannedAssetInfo, LibraryScanData and
// QList<FolderSource>.
template <typename T>
JsonResult<T> decodeJson(QByteArrayView json);

template <> JsonResult<FaceRecord> decodeJson<FaceRecord>(QByteArrayView json);
template <> JsonResult<PersonRecord> decodeJson<PersonRecord>(QByteArrayView json);
template <> JsonResult<ScannedAssetInfo> decodeJson<ScannedAssetInfo>(QByteArrayView json);
template <> JsonResult<LibraryScanData> decodeJson<LibraryScanData>(QByteArrayView json);
template <> JsonResult<QList<FolderSource>> decodeJson<QList<FolderSource>>(QByteArrayView json);

// Room the decoder needs beyond the end of the text. A buffer that has it spare
// (QByteArray::capacity() - size() >= jsonReadPadding) is decoded without a copy, which
// keeps the peak memory of loading a large scan-data file low.
inline constexpr qsizetype jsonReadPadding = 64;
JsonResult<LibraryScanData> decodeScanData(const QByteArray& bytes);
