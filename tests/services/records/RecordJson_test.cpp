/*
 * Pins the JSON form of the scan records from both sides: what the encoder writes, what the
 * decoder accepts, and that a round trip loses nothing. One sample library full of awkward values
 * feeds several encoding tests, while the decoding tests mostly start from small hand-written
 * texts and change one detail at a time. Encoding and decoding return a result that converts to
 * false on failure and then carries an error text. Some checks look for exact substrings, so a
 * change in the spacing or escaping of the output breaks them even if it still decodes.
 */
#include "services/records/RecordJson.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace {

// Fixed rather than random, so the written text can be searched for a known UUID.
const QUuid personId = QUuid::fromString(QStringLiteral("6f1c2a9e-1b2c-4d3e-8f90-a1b2c3d4e5f6"));
const QUuid faceId = QUuid::fromString(QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));

LibraryScanData sampleData()
{
    // Two of the records get a fresh UUID on every call, so two results of this function are not
    // equal; a round trip has to be compared with the very copy that was encoded.
    LibraryScanData data;
    // The name needs escaping for its quotes and slash and holds non-ASCII letters. The floats
    // include one close to the largest float and 1/3, which has no exact binary form.
    data.persons.append(PersonRecord{personId, QStringLiteral("Zoë \"Z\" / Ünal"), {0.1f, -2.5e-8f, 3.4e38f, 1.0f / 3.0f}, 7,
                                     QStringLiteral("file:/home/a/b.jpg"), QRectF(0.1, 0.25, 0.3, 0.4)});
    data.persons.append(PersonRecord{QUuid::createUuid(), QStringLiteral("Person 2"), {}, 0, QStringLiteral("photos:X/L0/001"),
                                     std::nullopt});
    data.faces.append(FaceRecord{faceId, personId, QStringLiteral("file:/home/a/b.jpg"), QRectF(0.125, 0.5, 0.2, 0.3)});
    data.faces.append(FaceRecord{QUuid::createUuid(), personId, QStringLiteral("photos:X/L0/001"), std::nullopt});
    data.scannedAssetIDs = {QStringLiteral("file:/home/a/b.jpg"), QStringLiteral("photos:X/L0/001"),
                            QStringLiteral("file:/tmp/😀\ttab\u0001.png")};
    // Both big integers would change if they passed through a double: 2^64-1 would round to 2^64,
    // and the file size 9007199254740993 is 2^53+1, which would become 9007199254740992.
    ScannedAssetInfo full{QStringLiteral("Holiday"), Date{-12345.678}, QString(64, QLatin1Char('a')),
                          std::numeric_limits<quint64>::max(), 12, 3, 4, 9'007'199'254'740'993};
    data.assetInfo.insert(QStringLiteral("file:/home/a/b.jpg"), full);
    data.assetInfo.insert(QStringLiteral("photos:X/L0/001"), ScannedAssetInfo{QStringLiteral("Apple Photos Library")});
    data.faceDescriptorVersion = 9;
    data.photosToAnalyseAgain = {QStringLiteral("photos:X/L0/001")};
    return data;
}

TEST(RecordJson, scanDataRoundTripsExactly)
{
    const LibraryScanData data = sampleData();
    const auto encoded = encodeJson(data);
    ASSERT_TRUE(encoded) << encoded.error.toStdString();
    const auto decoded = decodeJson<LibraryScanData>(*encoded.value);
    ASSERT_TRUE(decoded) << decoded.error.toStdString();
    // Record equality compares rectangles fuzzily, so floats and hashes are checked bit for bit.
    EXPECT_EQ(*decoded.value, data);
    for (qsizetype i = 0; i < data.persons.size(); ++i)
        EXPECT_EQ(decoded.value->persons[i].representativeEmbedding, data.persons[i].representativeEmbedding);
    const ScannedAssetInfo& info = decoded.value->assetInfo.value(QStringLiteral("file:/home/a/b.jpg"));
    EXPECT_EQ(info.perceptualHash, std::numeric_limits<quint64>::max());
    EXPECT_EQ(info.fileSizeBytes, 9'007'199'254'740'993);
    EXPECT_EQ(info.captureDate->secondsSinceReferenceDate, -12345.678);
}

TEST(RecordJson, writesTheStoredForms)
{
    const QByteArray text = *encodeJson(sampleData()).value;
    EXPECT_FALSE(text.contains('\n'));
    // Slashes are written as \/, and the two checks after this one fix upper-case hex for UUIDs
    // and [[x,y],[width,height]] for rectangles.
    EXPECT_TRUE(text.contains(R"("file:\/home\/a\/b.jpg")")) << text.constData();
    EXPECT_TRUE(text.contains(R"("id":"00112233-4455-6677-8899-AABBCCDDEEFF")"));
    EXPECT_TRUE(text.contains(R"("boundingBox":[[0.125,0.5],[0.2,0.3]])"));
    EXPECT_TRUE(text.contains(R"("perceptualHash":18446744073709551615)"));
    EXPECT_TRUE(text.contains(R"(\"Z\" \/ Ünal)"));
    EXPECT_TRUE(text.contains(R"(😀\ttab\u0001.png)"));
    EXPECT_TRUE(text.contains(R"("faceDescriptorVersion":9)"));
    EXPECT_TRUE(text.contains(R"("photosToAnalyseAgain":["photos:X\/L0\/001"])"));

    // QJsonObject returns its keys sorted, so the expected list is alphabetical and says nothing
    // about the written order. Empty containers are still written, except photosToAnalyseAgain,
    // which is left out when it has no entries.
    const QJsonObject top = QJsonDocument::fromJson(*encodeJson(LibraryScanData{}).value).object();
    EXPECT_EQ(top.keys(), QStringList({"assetInfo", "faceDescriptorVersion", "faces", "persons", "scannedAssetIDs",
                                       "schemaVersion"}))
        << "no photo to analyse again, and the version of the program that made it";
    EXPECT_EQ(top.value("faceDescriptorVersion").toInt(), kFaceDescriptorVersion);
    // Unset optional fields are left out, not written as null.
    EXPECT_EQ(*encodeJson(ScannedAssetInfo{QStringLiteral("Apple Photos Library")}).value,
              QByteArray(R"({"sourceLabel":"Apple Photos Library"})"));
}

TEST(RecordJson, floatsAreWrittenShortestAndReadBackBitExact)
{
    // The fixed seed makes a failure repeatable. Random bit patterns reach tiny, huge and negative
    // floats alike; infinities and NaN are dropped below because the encoder refuses them.
    std::mt19937 random(42);
    std::uniform_int_distribution<std::uint32_t> bits;
    PersonRecord person{personId, QStringLiteral("p"), {}, 1, QStringLiteral("file:/x"), std::nullopt};
    while (person.representativeEmbedding.size() < 2000) {
        const float value = std::bit_cast<float>(bits(random));
        if (std::isfinite(value))
            person.representativeEmbedding.push_back(value);
    }
    person.representativeEmbedding.push_back(0.1f);
    const QByteArray text = *encodeJson(person).value;
    // The comma and the bracket tie the match to the last element. Widened to double first, 0.1f
    // would appear as 0.10000000149011612.
    EXPECT_TRUE(text.contains(",0.1]")) << "0.1f must be written in its shortest form";
    const auto decoded = decodeJson<PersonRecord>(text);
    ASSERT_TRUE(decoded) << decoded.error.toStdString();
    ASSERT_EQ(decoded.value->representativeEmbedding.size(), person.representativeEmbedding.size());
    // Compared as bits because == treats 0.0 and -0.0 as equal.
    for (std::size_t i = 0; i < person.representativeEmbedding.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(decoded.value->representativeEmbedding[i]),
                  std::bit_cast<std::uint32_t>(person.representativeEmbedding[i]));
}

TEST(RecordJson, nonFiniteNumbersFailTheWholeEncoding)
{
    LibraryScanData data = sampleData();
    // A NaN in the second person alone fails the encoding of the whole library; JSON has no number
    // form for NaN or infinity.
    data.persons[1].representativeEmbedding = {1.0f, std::numeric_limits<float>::quiet_NaN()};
    EXPECT_FALSE(encodeJson(data));
    // Starts again from a good sample, so the infinite rectangle is the only reason left to fail.
    data = sampleData();
    data.faces[0].boundingBox = QRectF(0, std::numeric_limits<double>::infinity(), 1, 1);
    const auto failed = encodeJson(data);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(failed.error.isEmpty());
}

TEST(RecordJson, emptyObjectIsAVersionOneLibrary)
{
    // Blank space around the object, missing keys and null values must all give the same empty
    // library.
    for (const char* text : {"{}", " {}\n ", R"({"schemaVersion":null,"persons":null,"faces":null,"assetInfo":null})"}) {
        const auto decoded = decodeJson<LibraryScanData>(QByteArrayView(text));
        ASSERT_TRUE(decoded) << text << decoded.error.toStdString();
        EXPECT_EQ(decoded.value->schemaVersion, 1);
        EXPECT_TRUE(decoded.value->persons.isEmpty() && decoded.value->faces.isEmpty()
                    && decoded.value->scannedAssetIDs.isEmpty() && decoded.value->assetInfo.isEmpty());
        EXPECT_EQ(decoded.value->faceDescriptorVersion, std::nullopt) << "the data does not say";
        EXPECT_TRUE(decoded.value->photosToAnalyseAgain.isEmpty());
    }
    // Data without a version is read as 1, whereas a library made in the program starts at 2, so
    // the decoder cannot lean on the struct's default.
    EXPECT_EQ(LibraryScanData{}.schemaVersion, 2);
}

// Extra fields go in at %1, after the last one, so an insert has to bring its own leading comma or
// be empty. The two UUIDs differ in case, which lets the case-sensitive replace() below hit the
// first one alone.
constexpr const char* face = R"({"id":"00112233-4455-6677-8899-aabbccddeeff","personID":"00112233-4455-6677-8899-AABBCCDDEEFF","assetLocalIdentifier":"file:\/a"%1})";
// The cases below alter this text by literal replacement, such as "faceCount":3 to
// "faceCount":3.5. If the spelling here changes, the replacement finds nothing, the text stays
// valid, and a case that must be refused decodes.
constexpr const char* person = R"({"id":"00112233-4455-6677-8899-aabbccddeeff","name":"P","representativeEmbedding":[1,0.5,-2e-3],"faceCount":3,"representativeAssetID":"file:\/a"%1})";

QByteArray wrapFace(const char* extra) { return QString::fromUtf8(face).arg(QString::fromUtf8(extra)).toUtf8(); }
QByteArray wrapPerson(const char* extra) { return QString::fromUtf8(person).arg(QString::fromUtf8(extra)).toUtf8(); }

struct DecodeCase {
    const char* name;
    QByteArray json;
    bool decodes;
};

TEST(RecordJson, decodingIsStrictAndAllOrNothing)
{
    // QByteArray::replace fills in %1 and edits in place, so each case works on its own copy.
    const QByteArray info = R"({"sourceLabel":"L","perceptualHash":%1})";
    // The number rows sit at or past the limits: 9223372036854775808 is 2^63, one above the
    // largest qint64; 1e39 exceeds the largest float, about 3.4e38; 18446744073709551616 is 2^64,
    // one above the largest hash. Unknown keys are skipped, but one bad value in a known field
    // rejects the whole library.
    const std::vector<DecodeCase> cases = {
        {"lower-case UUIDs and unknown keys", "{\"faces\":[" + wrapFace(R"(,"future":{"x":[1,2]})") + "],\"extra\":1}", true},
        {"null optional box", "{\"faces\":[" + wrapFace(R"(,"boundingBox":null)") + "]}", true},
        {"person without faceCount", R"({"persons":[{"id":"00112233-4455-6677-8899-aabbccddeeff","name":"P","representativeEmbedding":[],"representativeAssetID":"x"}]})", false},
        {"required key null", "{\"persons\":[" + wrapPerson("").replace("\"name\":\"P\"", "\"name\":null") + "]}", false},
        {"fractional integer", "{\"persons\":[" + wrapPerson("").replace("\"faceCount\":3", "\"faceCount\":3.5") + "]}", false},
        {"integer beyond 64 bits", "{\"persons\":[" + wrapPerson("").replace("\"faceCount\":3", "\"faceCount\":9223372036854775808") + "]}", false},
        {"embedding value beyond float", "{\"persons\":[" + wrapPerson("").replace("0.5", "1e39") + "]}", false},
        {"embedding value as string", "{\"persons\":[" + wrapPerson("").replace("0.5", "\"0.5\"") + "]}", false},
        {"UUID with braces", "{\"faces\":[" + wrapFace("").replace("\"00112233-4455-6677-8899-aabbccddeeff\"", "\"{00112233-4455-6677-8899-aabbccddeeff}\"") + "]}", false},
        {"UUID with a non-hex digit", "{\"faces\":[" + wrapFace("").replace("aabbccddeeff\",\"person", "aabbccddeefg\",\"person") + "]}", false},
        {"rectangle of four numbers", "{\"faces\":[" + wrapFace(R"(,"boundingBox":[0,0,1,1])") + "]}", false},
        {"rectangle with three pairs", "{\"faces\":[" + wrapFace(R"(,"boundingBox":[[0,0],[1,1],[2,2]])") + "]}", false},
        {"rectangle pair of three", "{\"faces\":[" + wrapFace(R"(,"boundingBox":[[0,0,0],[1,1]])") + "]}", false},
        {"hash of 2^64-1", "{\"assetInfo\":{\"file:\\/a\":" + QByteArray(info).replace("%1", "18446744073709551615") + "}}", true},
        {"hash as a string", "{\"assetInfo\":{\"file:\\/a\":" + QByteArray(info).replace("%1", "\"18446744073709551615\"") + "}}", false},
        {"hash beyond 64 bits", "{\"assetInfo\":{\"file:\\/a\":" + QByteArray(info).replace("%1", "18446744073709551616") + "}}", false},
        {"negative hash", "{\"assetInfo\":{\"file:\\/a\":" + QByteArray(info).replace("%1", "-1") + "}}", false},
        {"asset without label", R"({"assetInfo":{"file:\/a":{"pixelWidth":3}}})", false},
        {"scanned IDs with a number", R"({"scannedAssetIDs":["a",1]})", false},
        {"schema version as string", R"({"schemaVersion":"2"})", false},
        {"descriptor version as string", R"({"faceDescriptorVersion":"3"})", false},
        {"fractional descriptor version", R"({"faceDescriptorVersion":3.5})", false},
        {"photos to analyse again with a number", R"({"photosToAnalyseAgain":["a",1]})", false},
        {"top level array", "[]", false},
        {"trailing content", "{} {}", false},
        {"truncated", R"({"persons":[)", false},
        {"empty input", "", false},
    };
    for (const DecodeCase& c : cases) {
        const auto decoded = decodeJson<LibraryScanData>(c.json);
        EXPECT_EQ(bool(decoded), c.decodes) << c.name << ": " << decoded.error.toStdString();
        // A refusal has to explain itself, so an empty error text fails the row too.
        if (!c.decodes) {
            EXPECT_FALSE(decoded.error.isEmpty()) << c.name;
        }
    }
}

TEST(RecordJson, stringEscapesAreReadExactly)
{
    const struct {
        const char* json;
        std::optional<QString> expected; // none: must not decode
    } cases[] = {
        {R"(["file:\/a\/b.jpg"])", QStringLiteral("file:/a/b.jpg")},
        {R"(["q\"b\\s\b\f\n\r\t"])", QStringLiteral("q\"b\\s\b\f\n\r\t")},
        {R"(["\u00e9\u00E9 \ud83d\ude00 \u0000"])", QStringLiteral("éé 😀 ") + QChar(0)},
        {"[\"plain é 😀\"]", QStringLiteral("plain é 😀")},
        {R"(["\ud83d"])", std::nullopt},
        {R"(["\ude00"])", std::nullopt},
        {R"(["\ud83d\u0041"])", std::nullopt},
        {R"(["\u12"])", std::nullopt},
        {R"(["\x41"])", std::nullopt},
        {"[\"tab\tinside\"]", std::nullopt},
    };
    for (const auto& c : cases) {
        // Each text is an array put in place of the scanned identifiers, so its string goes
        // through the same decoder as a whole library.
        const QByteArray json = QByteArray(R"({"scannedAssetIDs":)") + c.json + "}";
        const auto decoded = decodeJson<LibraryScanData>(json);
        if (!c.expected) {
            EXPECT_FALSE(decoded) << c.json;
            continue;
        }
        ASSERT_TRUE(decoded) << c.json << ": " << decoded.error.toStdString();
        EXPECT_EQ(decoded.value->scannedAssetIDs, QSet<QString>({*c.expected})) << c.json;
    }
}

TEST(RecordJson, decodingErrorNamesWhereItFailed)
{
    // The first person is valid and the second has a boolean faceCount, so the path must say
    // persons[1], counting from zero.
    const auto decoded = decodeJson<LibraryScanData>(
        "{\"persons\":[" + wrapPerson("") + "," + wrapPerson("").replace("\"faceCount\":3", "\"faceCount\":true") + "]}");
    ASSERT_FALSE(decoded);
    EXPECT_TRUE(decoded.error.contains("persons[1].faceCount")) << decoded.error.toStdString();

    // A key ending in an escaped backslash: the message must stop at its closing quote.
    const auto escapedKey = decodeJson<LibraryScanData>(R"({"odd\\\\":{"x":[tru]}})");
    ASSERT_FALSE(escapedKey);
    // The path begins with $ for the top level and shows the key in its escaped spelling. The
    // broken word tru lies deeper, inside x, yet the path ends at the unknown key.
    EXPECT_TRUE(escapedKey.error.startsWith(R"($.odd\\\\: )")) << escapedKey.error.toStdString();
}

TEST(RecordJson, duplicateScannedIdsCollapseAndPaddedBuffersDecodeInPlace)
{
    QByteArray text = R"({"scannedAssetIDs":["file:\/a","file:\/a","file:\/A"]})";
    // Reserving after the text is set leaves jsonReadPadding spare bytes behind it in the same
    // buffer. Assigning a new text afterwards could lose that room.
    text.reserve(text.size() + jsonReadPadding);
    const auto decoded = decodeScanData(text);
    ASSERT_TRUE(decoded) << decoded.error.toStdString();
    // Three entries give two: the exact repeat merges, but file:/a and file:/A differ in case and
    // both stay.
    EXPECT_EQ(decoded.value->scannedAssetIDs, QSet<QString>({"file:/a", "file:/A"}));
}

} // namespace
