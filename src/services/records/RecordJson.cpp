/*
 * Turns the records into their stored JSON text through a JsonWriter. The write overloads call one
 * another for nested records, so a whole library is written in one pass, with fixed key names that
 * must match those the decoder looks for. Unset optional members are left out. A number that
 * cannot be written does not stop the pass: the writer is asked with failed() once everything has
 * been written. encode() gathers the text in memory, while the encodeJson overload with a sink
 * hands it on in chunks and also needs finish() to succeed.
 */
#include "services/records/RecordJson.h"

#include "services/records/JsonWriter.h"

namespace {

void writeUuid(JsonWriter& out, const QUuid& id)
{
    out.value(id);
}

// Writes [[x, y], [width, height]], the nesting and order readRect insists on.
void writeRect(JsonWriter& out, const QRectF& rect)
{
    out.beginArray();
    out.beginArray();
    out.value(rect.x());
    out.value(rect.y());
    out.endArray();
    out.beginArray();
    out.value(rect.width());
    out.value(rect.height());
    out.endArray();
    out.endArray();
}

void write(JsonWriter& out, const FaceRecord& face)
{
    out.beginObject();
    out.key("id");
    writeUuid(out, face.id);
    out.key("personID");
    writeUuid(out, face.personID);
    out.key("assetLocalIdentifier");
    out.value(QStringView(face.assetLocalIdentifier));
    if (face.boundingBox) {
        out.key("boundingBox");
        writeRect(out, *face.boundingBox);
    }
    out.endObject();
}

void write(JsonWriter& out, const PersonRecord& person)
{
    out.beginObject();
    out.key("id");
    writeUuid(out, person.id);
    out.key("name");
    out.value(QStringView(person.name));
    out.key("representativeEmbedding");
    out.beginArray();
    // Passed on as a float, not widened: as a double, 0.1f would need the digits
    // 0.10000000149011612 to round-trip.
    for (float v : person.representativeEmbedding)
        out.value(v);
    out.endArray();
    out.key("faceCount");
    // qint64 and std::int64_t can be different built-in types, so the cast picks the writer's
    // overload exactly.
    out.value(std::int64_t(person.faceCount));
    out.key("representativeAssetID");
    out.value(QStringView(person.representativeAssetID));
    if (person.representativeFaceBox) {
        out.key("representativeFaceBox");
        writeRect(out, *person.representativeFaceBox);
    }
    out.endObject();
}

// Only an unset number is left out; a 0 is written, so the two stay distinct when read back.
void writeOptionalInt(JsonWriter& out, std::string_view key, const std::optional<qint64>& number)
{
    if (!number)
        return;
    out.key(key);
    out.value(std::int64_t(*number));
}

void write(JsonWriter& out, const ScannedAssetInfo& info)
{
    out.beginObject();
    out.key("sourceLabel");
    out.value(QStringView(info.sourceLabel));
    if (info.captureDate) {
        out.key("captureDate");
        out.value(info.captureDate->secondsSinceReferenceDate);
    }
    if (info.duplicateHash) {
        out.key("duplicateHash");
        out.value(QStringView(*info.duplicateHash));
    }
    if (info.perceptualHash) {
        out.key("perceptualHash");
        // Kept unsigned so that a hash with the top bit set is written as a positive number, which
        // the decoder's get_uint64 requires.
        out.value(std::uint64_t(*info.perceptualHash));
    }
    writeOptionalInt(out, "pixelCount", info.pixelCount);
    writeOptionalInt(out, "pixelWidth", info.pixelWidth);
    writeOptionalInt(out, "pixelHeight", info.pixelHeight);
    writeOptionalInt(out, "fileSizeBytes", info.fileSizeBytes);
    out.endObject();
}

// The identifier sets and assetInfo are hashed containers without a fixed order, so equal data may
// give different text. Compare decoded data, not bytes.
void write(JsonWriter& out, const LibraryScanData& data)
{
    out.beginObject();
    out.key("schemaVersion");
    out.value(std::int64_t(data.schemaVersion));
    out.key("persons");
    out.beginArray();
    for (const PersonRecord& person : data.persons)
        write(out, person);
    out.endArray();
    out.key("faces");
    out.beginArray();
    for (const FaceRecord& face : data.faces)
        write(out, face);
    out.endArray();
    out.key("scannedAssetIDs");
    out.beginArray();
    for (const QString& id : data.scannedAssetIDs)
        out.value(QStringView(id));
    out.endArray();
    out.key("assetInfo");
    out.beginObject();
    for (auto it = data.assetInfo.cbegin(); it != data.assetInfo.cend(); ++it) {
        out.key(QStringView(it.key()));
        write(out, it.value());
    }
    out.endObject();
    // Left out when unset, which the decoder also reads back as unset, so data without a recorded
    // version does not gain one by being saved.
    if (data.faceDescriptorVersion) {
        out.key("faceDescriptorVersion");
        out.value(std::int64_t(*data.faceDescriptorVersion));
    }
    if (!data.photosToAnalyseAgain.isEmpty()) {
        out.key("photosToAnalyseAgain");
        out.beginArray();
        for (const QString& id : data.photosToAnalyseAgain)
            out.value(QStringView(id));
        out.endArray();
    }
    out.endObject();
}

void write(JsonWriter& out, const FolderSource& source)
{
    out.beginObject();
    out.key("id");
    writeUuid(out, source.id);
    out.key("name");
    out.value(QStringView(source.name));
    out.key("bookmarkData");
    const QByteArray base64 = source.bookmarkData.toBase64();
    out.value(std::string_view(base64.constData(), base64.size()));
    if (source.categoryKey) {
        out.key("categoryKey");
        out.value(QStringView(*source.categoryKey));
    }
    out.key("isEnabled");
    // Written even though the decoder can do without it, so a stored source does not depend on the
    // default.
    out.value(source.isEnabled);
    out.endObject();
}

void write(JsonWriter& out, const QList<FolderSource>& sources)
{
    out.beginArray();
    for (const FolderSource& source : sources)
        write(out, source);
    out.endArray();
}

QString nonFiniteError()
{
    return QStringLiteral("a number is not finite and cannot be written as JSON");
}

// The size is only a hint for the first allocation; 256 bytes suits a single small record.
template <typename T>
JsonResult<QByteArray> encode(const T& value, qsizetype expectedSize = 256)
{
    JsonWriter out;
    out.reserve(expectedSize);
    write(out, value);
    // Checked once after the whole value. On failure the text gathered so far is dropped with the
    // writer.
    if (out.failed())
        return JsonResult<QByteArray>::failure(nonFiniteError());
    return {out.takeBytes(), {}};
}

// A rough size so a large library is written without repeated regrowth.
qsizetype expectedSize(const LibraryScanData& data)
{
    qsizetype embeddingFloats = 0;
    for (const PersonRecord& person : data.persons)
        embeddingFloats += qsizetype(person.representativeEmbedding.size());
    // Each factor is a rough number of bytes per item. Ten persons with 512 floats each and 100
    // faces give 256 + 2000 + 71680 + 20000 = 93936. A low guess costs only some regrowth.
    return 256 + data.persons.size() * 200 + embeddingFloats * 14 + data.faces.size() * 200
        + (data.scannedAssetIDs.size() + data.photosToAnalyseAgain.size()) * 80 + data.assetInfo.size() * 300;
}

} // namespace

JsonResult<QByteArray> encodeJson(const FaceRecord& face) { return encode(face); }
JsonResult<QByteArray> encodeJson(const PersonRecord& person) { return encode(person); }
JsonResult<QByteArray> encodeJson(const ScannedAssetInfo& info) { return encode(info); }
JsonResult<QByteArray> encodeJson(const LibraryScanData& data) { return encode(data, expectedSize(data)); }
JsonResult<QByteArray> encodeJson(const QList<FolderSource>& sources) { return encode(sources); }

QString encodeJson(const LibraryScanData& data, const std::function<bool(QByteArrayView chunk)>& sink)
{
    JsonWriter out(sink);
    write(out, data);
    // Asked before finish(), so a non-finite number gets its own message and finish() is not
    // called for such a text.
    if (out.failed())
        return nonFiniteError();
    if (!out.finish())
        return QStringLiteral("the encoded text could not be written");
    return {};
}
