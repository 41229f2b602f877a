// Strict decoding of the stored record forms with simdjson's on-demand parser: values are
// read straight into the records, and the first problem anywhere fails the whole document
// with the path of the offending value.
#include "services/records/RecordJson.h"

#include <simdjson.h>

#include <cmath>
#include <limits>
#include <string>

// decodeScanData lets the parser read a caller's buffer on the strength of jsonReadPadding alone.
// Should simdjson ever need more than that, the build stops here instead of the parser reading
// past the end of the buffer.
static_assert(jsonReadPadding >= simdjson::SIMDJSON_PADDING);

namespace {

namespace od = simdjson::ondemand;

// Carries a failure from wherever it is found up to decodePadded, which turns it into a
// JsonResult. The path starts empty and is completed on the way up, so a bad id may end as
// "$.faces[3].id".
struct DecodeFailure {
    std::string path;
    std::string message;
};

// Throws with an empty path, since the place is known only to the within and forEachField calls
// further up the stack.
[[noreturn]] void fail(std::string message)
{
    throw DecodeFailure{{}, std::move(message)};
}

// Unwraps a simdjson result or fails. The on-demand parser reports a syntax or type error only at
// the access that meets it, so each access has to pass through here for its error to be noticed.
// `expected` is used only for the message.
template <typename T>
T take(simdjson::simdjson_result<T>&& result, std::string_view expected)
{
    T out{};
    if (const auto error = std::move(result).get(out))
        fail("expected " + std::string(expected) + " (" + simdjson::error_message(error) + ")");
    return out;
}

// Runs one step of decoding and, when it fails, names where in the document it failed.
template <typename Step>
void within(std::string_view segment, Step&& step)
{
    try {
        step();
    } catch (DecodeFailure& failure) {
        // The innermost step catches first, so each outer one has to prepend its part: "[3]"
        // becomes ".faces[3]".
        failure.path.insert(0, segment);
        throw;
    }
}

// The key as it stands in the text, up to its closing quote; only built for error messages.
std::string keySegment(od::raw_json_string key)
{
    const char* raw = key.raw();
    std::size_t length = 0;
    // A backslash escapes the character after it, a quote included; the parser has checked
    // that the key is closed.
    while (raw[length] != '"')
        length += raw[length] == '\\' ? 2 : 1;
    // Escapes stay as written. For the key a\"b the count runs 1, 3, 4 and stops at the real
    // closing quote.
    return "." + std::string(raw, length);
}

std::string indexSegment(std::size_t index)
{
    return "[" + std::to_string(index) + "]";
}

// Only a null is consumed by this test. Another value stays unread, so the caller can go on to
// read it with its typed reader.
bool isNull(od::value& value)
{
    return take(value.is_null(), "a value");
}

bool isHex(char c);

// Expects a character that isHex accepts. Setting bit 0x20 turns upper case into lower case, so
// 'B' (0x42) becomes 'b' (0x62) and gives 11.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// Reads one UTF-16 unit and leaves p just behind its four digits, which is where stringText looks
// for the second half of a surrogate pair.
char32_t readHex4(const char*& p)
{
    char32_t value = 0;
    for (int i = 0; i < 4; ++i, ++p) {
        if (!isHex(*p)) // also stops at the closing quote, so this never reads past the string
            fail("invalid \\u escape in a string");
        value = (value << 4) | char32_t(hexValue(*p));
    }
    return value;
}

// Encodes one code point in one to four bytes; U+20AC becomes E2 82 AC. stringText rejects lone
// surrogates and joins pairs before it calls this, so c is a real character no higher than
// U+10FFFF.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The text of a string straight from the input when it holds no escape, else unescaped into
// a small buffer reused from string to string. (The parser's own unescaping would keep every
// string of a large document in a buffer as long as the document itself.) The parser has
// already checked that the string is closed and the input is valid UTF-8.
std::string_view stringText(od::raw_json_string raw)
{
    // When a string has escapes, the returned view points into this buffer and holds only until
    // the next string with escapes is read on the same thread. Callers must copy or finish with
    // the text before reading on.
    thread_local std::string scratch;
    const char* const begin = raw.raw();
    const char* p = begin;
    while (*p != '"' && *p != '\\') {
        // JSON allows control characters in a string only as escapes. Without the cast, UTF-8
        // bytes from 0x80 up would be negative where char is signed and would be refused as well.
        if (static_cast<unsigned char>(*p) < 0x20)
            fail("control character in a string");
        ++p;
    }
    if (*p == '"')
        return {begin, std::size_t(p - begin)};
    // Keeps the plain text before the first backslash. p still stands on that backslash, so the
    // loop below handles it like the later ones.
    scratch.assign(begin, p);
    while (*p != '"') {
        const char c = *p++;
        if (static_cast<unsigned char>(c) < 0x20)
            fail("control character in a string");
        if (c != '\\') {
            scratch += c;
            continue;
        }
        // Stepping over the character after the backslash here keeps an escaped quote from ending
        // the loop.
        switch (*p++) {
        case '"': scratch += '"'; break;
        case '\\': scratch += '\\'; break;
        case '/': scratch += '/'; break;
        case 'b': scratch += '\b'; break;
        case 'f': scratch += '\f'; break;
        case 'n': scratch += '\n'; break;
        case 'r': scratch += '\r'; break;
        case 't': scratch += '\t'; break;
        case 'u': {
            char32_t code = readHex4(p);
            // A low half is valid only after a high half, and the branch below consumes those, so
            // one met here has no partner.
            if (code >= 0xDC00 && code <= 0xDFFF)
                fail("lone surrogate in a string");
            if (code >= 0xD800 && code <= 0xDBFF) {
                // If the string ends here, p[0] is the closing quote and p[1] is not looked at.
                if (p[0] != '\\' || p[1] != 'u')
                    fail("lone surrogate in a string");
                p += 2;
                const char32_t low = readHex4(p);
                if (low < 0xDC00 || low > 0xDFFF)
                    fail("lone surrogate in a string");
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(scratch, code);
            break;
        }
        default:
            fail("invalid escape in a string");
        }
    }
    return scratch;
}

// Fails when the value is not a string. The view has the short life described in stringText, so
// the readers below convert it at once.
std::string_view readText(od::value& value, std::string_view expected)
{
    return stringText(take(value.get_raw_json_string(), expected));
}

// Makes a copy, so the result depends neither on the input buffer nor on the scratch buffer.
QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString readString(od::value& value)
{
    return toQString(readText(value, "a string"));
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Exactly 8-4-4-4-12 hexadecimal digits in either case; no braces, no other spelling.
QUuid readUuid(od::value& value)
{
    const std::string_view text = readText(value, "a UUID string");
    // The spelling is checked by hand because QUuid::fromString also accepts braces, and answers
    // malformed text with a null UUID instead of an error.
    bool wellFormed = text.size() == 36;
    for (std::size_t i = 0; wellFormed && i < text.size(); ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        wellFormed = hyphenPlace ? text[i] == '-' : isHex(text[i]);
    }
    // The message quotes at most 64 bytes, so a long string in the wrong place does not swell it.
    if (!wellFormed)
        fail("expected a UUID, found \"" + std::string(text.substr(0, 64)) + "\"");
    return QUuid::fromString(QLatin1StringView(text.data(), qsizetype(text.size())));
}

// get_int64 refuses a fraction, even 3.0, and anything outside the signed 64-bit range, so no
// value is rounded or wrapped.
qint64 readInt(od::value& value)
{
    return take(value.get_int64(), "a 64-bit integer");
}

double readDouble(od::value& value)
{
    return take(value.get_double(), "a number");
}

float readFloat(od::value& value)
{
    const double number = readDouble(value);
    const float narrowed = static_cast<float>(number);
    // The double was finite, so an infinity here comes from narrowing: 1e39 fails, while a number
    // too small for a float just becomes 0.
    if (std::isinf(narrowed))
        fail("number does not fit a 32-bit float");
    return narrowed;
}

// [[x, y], [width, height]]: exactly two pairs of numbers.
QRectF readRect(od::value& value)
{
    // Left uninitialised: the checks on both counts make sure all four are set before they are
    // used. The same checks, made before each store, keep the index pairs * 2 + count at 3 or
    // below.
    double numbers[4];
    std::size_t pairs = 0;
    for (auto pairResult : take(value.get_array(), "a rectangle array")) {
        if (pairs == 2)
            fail("expected a rectangle of two pairs of numbers");
        od::value pairValue = take(std::move(pairResult), "a rectangle pair");
        std::size_t count = 0;
        for (auto numberResult : take(pairValue.get_array(), "a pair of numbers")) {
            if (count == 2)
                fail("expected a pair of two numbers");
            od::value number = take(std::move(numberResult), "a number");
            numbers[pairs * 2 + count++] = readDouble(number);
        }
        if (count != 2)
            fail("expected a pair of two numbers");
        ++pairs;
    }
    if (pairs != 2)
        fail("expected a rectangle of two pairs of numbers");
    return QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

// The on-demand parser skips what it is not asked for without looking inside. Values of
// unknown keys are walked instead, so that a document is accepted only when all of it is
// valid JSON, nested no deeper than a platform decoder allows.
constexpr int maximumNesting = 512;

// Walks a value recursively and reads every scalar in it, as reading is what makes the parser
// check it. The depth counts from the unknown value, which forEachField passes as 1, and not from
// the top of the document. A value at depth 512 passes; anything inside it fails.
void validateUnknown(od::value& value, int depth)
{
    if (depth > maximumNesting)
        fail("nested too deeply");
    switch (take(value.type(), "a JSON value")) {
    case od::json_type::array:
        for (auto element : take(value.get_array(), "an array")) {
            od::value inner = take(std::move(element), "an array element");
            validateUnknown(inner, depth + 1);
        }
        return;
    case od::json_type::object:
        for (auto fieldResult : take(value.get_object(), "an object")) {
            od::field field = take(std::move(fieldResult), "an object member");
            // The key is unescaped only to have its escapes checked; the text is dropped.
            take(field.unescaped_key(), "an object key");
            validateUnknown(field.value(), depth + 1);
        }
        return;
    // Read as a double whatever its form, so an integer beyond 64 bits is still accepted under an
    // unknown key.
    case od::json_type::number:
        take(value.get_double(), "a number");
        return;
    case od::json_type::string:
        take(value.get_string(), "a string");
        return;
    case od::json_type::boolean:
        take(value.get_bool(), "true or false");
        return;
    case od::json_type::null:
        if (!take(value.is_null(), "null"))
            fail("expected null");
        return;
    }
}

// Calls onField(key, value) for every member; onField returns false for a key it does not
// know, whose value is then only validated.
template <typename OnField>
void forEachField(od::value& value, OnField&& onField)
{
    // Members arrive in the order of the text and can be read once, so onField must accept the
    // keys in any order and check for missing ones afterwards.
    od::object object = take(value.get_object(), "an object");
    for (auto fieldResult : object) {
        od::field field = take(std::move(fieldResult), "an object member");
        // This points into the input text, so it is still usable for the error path after the
        // member's value has been read.
        const od::raw_json_string key = field.key();
        od::value member = field.value();
        // Written out instead of calling within, so that the key segment is built only on failure
        // and not for each member. It also covers validateUnknown, so errors under unknown keys
        // get a path too.
        try {
            if (!onField(key, member))
                validateUnknown(member, 1);
        } catch (DecodeFailure& failure) {
            failure.path.insert(0, keySegment(key));
            throw;
        }
    }
}

// Tracks the required keys of one record; a null counts as missing, and missing fails.
struct RequiredKeys {
    // One bit for each required key: 1, 2, 4, 8 and so on, with numbering private to each reader.
    // A new required key needs an unused bit and its own require call.
    unsigned seen = 0;
    void mark(unsigned bit) { seen |= bit; }
    // To be called after forEachField has returned, since a key may come last. The failure carries
    // the path of the record, as in "$.persons[2]: missing required key "id"".
    void require(unsigned bit, const char* key) const
    {
        if (!(seen & bit))
            fail(std::string("missing required key \"") + key + "\"");
    }
};

// Keys are compared as they stand in the text; none of ours needs escaping.
bool is(od::raw_json_string rawKey, std::string_view name)
{
    // The closing quote is part of the comparison, so "id" does not match a longer key that begins
    // with it. A known key spelt with escapes does not match and is treated as unknown.
    return rawKey.unsafe_is_equal(name);
}

FaceRecord readFace(od::value& value)
{
    FaceRecord face;
    RequiredKeys keys;
    forEachField(value, [&](od::raw_json_string key, od::value& member) {
        if (is(key, "boundingBox")) {
            if (!isNull(member))
                face.boundingBox = readRect(member);
            return true;
        }
        // A required key with null leaves its bit unset and so fails in require below. An unknown
        // key with null ends here, as nothing in it is left to validate.
        if (isNull(member))
            return true;
        if (is(key, "id")) {
            face.id = readUuid(member);
            keys.mark(1);
        } else if (is(key, "personID")) {
            face.personID = readUuid(member);
            keys.mark(2);
        } else if (is(key, "assetLocalIdentifier")) {
            face.assetLocalIdentifier = readString(member);
            keys.mark(4);
        } else {
            // Tells forEachField to validate the value, which is still unread at this point.
            return false;
        }
        return true;
    });
    keys.require(1, "id");
    keys.require(2, "personID");
    keys.require(4, "assetLocalIdentifier");
    return face;
}

std::vector<float> readEmbedding(od::value& value)
{
    od::array array = take(value.get_array(), "an array of numbers");
    std::vector<float> embedding;
    // Counting scans the array and then rewinds it, so it has to come before the loop. The extra
    // pass saves regrowing the vector.
    embedding.reserve(take(array.count_elements(), "an array of numbers"));
    std::size_t index = 0;
    for (auto numberResult : array) {
        within(indexSegment(index++), [&] {
            od::value number = take(std::move(numberResult), "a number");
            embedding.push_back(readFloat(number));
        });
    }
    return embedding;
}

// Checks types and required keys only. An embedding of any length and a negative faceCount are
// accepted; PersonRecord::addEmbedding takes such a count as 0.
PersonRecord readPerson(od::value& value)
{
    PersonRecord person;
    RequiredKeys keys;
    forEachField(value, [&](od::raw_json_string key, od::value& member) {
        if (is(key, "representativeFaceBox")) {
            if (!isNull(member))
                person.representativeFaceBox = readRect(member);
            return true;
        }
        if (isNull(member))
            return true;
        if (is(key, "id")) {
            person.id = readUuid(member);
            keys.mark(1);
        } else if (is(key, "name")) {
            person.name = readString(member);
            keys.mark(2);
        } else if (is(key, "representativeEmbedding")) {
            person.representativeEmbedding = readEmbedding(member);
            keys.mark(4);
        } else if (is(key, "faceCount")) {
            person.faceCount = readInt(member);
            keys.mark(8);
        } else if (is(key, "representativeAssetID")) {
            person.representativeAssetID = readString(member);
            keys.mark(16);
        } else {
            return false;
        }
        return true;
    });
    keys.require(1, "id");
    keys.require(2, "name");
    keys.require(4, "representativeEmbedding");
    keys.require(8, "faceCount");
    keys.require(16, "representativeAssetID");
    return person;
}

// Only sourceLabel is required. Each other member keeps its initial state when its key is missing
// or null, so records with fewer keys still load.
ScannedAssetInfo readAssetInfo(od::value& value)
{
    ScannedAssetInfo info;
    RequiredKeys keys;
    forEachField(value, [&](od::raw_json_string key, od::value& member) {
        if (isNull(member))
            return true;
        if (is(key, "sourceLabel")) {
            info.sourceLabel = readString(member);
            keys.mark(1);
        } else if (is(key, "captureDate")) {
            info.captureDate = Date{readDouble(member)};
        } else if (is(key, "duplicateHash")) {
            info.duplicateHash = readString(member);
        } else if (is(key, "perceptualHash")) {
            // Read as unsigned because a hash may use all 64 bits; one with the top bit set would
            // not fit readInt.
            info.perceptualHash = take(member.get_uint64(), "an unsigned 64-bit integer");
        } else if (is(key, "pixelCount")) {
            info.pixelCount = readInt(member);
        } else if (is(key, "pixelWidth")) {
            info.pixelWidth = readInt(member);
        } else if (is(key, "pixelHeight")) {
            info.pixelHeight = readInt(member);
        } else if (is(key, "fileSizeBytes")) {
            info.fileSizeBytes = readInt(member);
        } else {
            return false;
        }
        return true;
    });
    keys.require(1, "sourceLabel");
    return info;
}

// Appends what readElement makes of each element, in the order of the text. A null element is not
// skipped: the record readers expect an object and fail on it, with its index in the path.
template <typename Element, typename ReadElement>
void readList(od::value& value, QList<Element>& list, ReadElement&& readElement)
{
    od::array array = take(value.get_array(), "an array");
    list.reserve(qsizetype(take(array.count_elements(), "an array")));
    std::size_t index = 0;
    for (auto elementResult : array) {
        within(indexSegment(index++), [&] {
            od::value element = take(std::move(elementResult), "an array element");
            list.append(readElement(element));
        });
    }
}

// Repeated strings collapse into one, so the set can end up smaller than the count reserved for
// it.
void readStringSet(od::value& value, QSet<QString>& set)
{
    od::array array = take(value.get_array(), "an array");
    set.reserve(qsizetype(take(array.count_elements(), "an array")));
    std::size_t index = 0;
    for (auto elementResult : array) {
        within(indexSegment(index++), [&] {
            od::value element = take(std::move(elementResult), "an array element");
            set.insert(readString(element));
        });
    }
}

LibraryScanData readScanData(od::value& value)
{
    LibraryScanData data;
    // Both versions are set before any member is read, so a version in the text wins wherever it
    // stands, while a missing or null one leaves these values.
    data.schemaVersion = 1; // a file without a version predates versioning
    data.faceDescriptorVersion.reset(); // the store then reads the record beside older files
    forEachField(value, [&](od::raw_json_string key, od::value& member) {
        if (isNull(member))
            return true;
        if (is(key, "schemaVersion")) {
            data.schemaVersion = readInt(member);
        } else if (is(key, "persons")) {
            readList(member, data.persons, readPerson);
        } else if (is(key, "faces")) {
            readList(member, data.faces, readFace);
        } else if (is(key, "scannedAssetIDs")) {
            readStringSet(member, data.scannedAssetIDs);
        } else if (is(key, "faceDescriptorVersion")) {
            data.faceDescriptorVersion = readInt(member);
        } else if (is(key, "photosToAnalyseAgain")) {
            readStringSet(member, data.photosToAnalyseAgain);
        } else if (is(key, "assetInfo")) {
            // Here the keys are data, not field names, so they do not go through forEachField and
            // the is() comparison.
            od::object object = take(member.get_object(), "an object");
            data.assetInfo.reserve(qsizetype(take(object.count_fields(), "an object")));
            for (auto fieldResult : object) {
                od::field field = take(std::move(fieldResult), "an object member");
                // The key must be unescaped, as the stored form writes "/" as "\/": "file:\/a"
                // stands for "file:/a". It is copied to a QString before the entry is read,
                // because strings inside the entry may overwrite the scratch buffer.
                const QString id = toQString(stringText(field.key()));
                od::value entry = field.value();
                within("[\"" + id.toStdString() + "\"]", [&] { data.assetInfo.insert(id, readAssetInfo(entry)); });
            }
        } else {
            return false;
        }
        return true;
    });
    return data;
}

QByteArray readBase64(od::value& value)
{
    const std::string_view text = readText(value, "a Base64 string");
    // Without the abort option Qt skips characters that are not Base64 and returns whatever is
    // left, so damaged data would pass as valid.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), qsizetype(text.size())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        fail("expected Base64 data");
    return std::move(*decoded);
}

// categoryKey and isEnabled may be missing and then keep the defaults of FolderSource.
FolderSource readFolderSource(od::value& value)
{
    FolderSource source;
    RequiredKeys keys;
    forEachField(value, [&](od::raw_json_string key, od::value& member) {
        if (isNull(member))
            return true;
        if (is(key, "id")) {
            source.id = readUuid(member);
            keys.mark(1);
        } else if (is(key, "name")) {
            source.name = readString(member);
            keys.mark(2);
        } else if (is(key, "bookmarkData")) {
            source.bookmarkData = readBase64(member);
            keys.mark(4);
        } else if (is(key, "categoryKey")) {
            source.categoryKey = readString(member);
        } else if (is(key, "isEnabled")) {
            source.isEnabled = take(member.get_bool(), "true or false");
        } else {
            return false;
        }
        return true;
    });
    keys.require(1, "id");
    keys.require(2, "name");
    keys.require(4, "bookmarkData");
    return source;
}

// Gives readList the shape decodePadded needs, a reader that returns its result.
QList<FolderSource> readFolderSources(od::value& value)
{
    QList<FolderSource> sources;
    readList(value, sources, readFolderSource);
    return sources;
}

// Runs one reader over a whole document and is where a DecodeFailure stops; other exceptions, such
// as a failed allocation, pass through. The text must have the parser's padding allocated behind
// it and stay alive during the call. The result holds copies and does not need it afterwards.
template <typename T, typename Read>
JsonResult<T> decodePadded(simdjson::padded_string_view text, Read&& read)
{
    try {
        // A parser of its own: its buffers grow with the document and are freed with it.
        od::parser parser;
        od::document document = take(parser.iterate(text), "a JSON document");
        // The top level is read as a value so the same readers serve every depth.
        od::value root = take(document.get_value(), "a JSON value");
        // A failure leaves through the exception, so a half-filled record is never returned.
        T result = read(root);
        // Past the end of the text, the location is an error; anything else is trailing content.
        if (!document.current_location().error())
            fail("unexpected content after the JSON value");
        return {std::move(result), {}};
    } catch (DecodeFailure& failure) {
        // "$" stands for the top of the document, giving paths such as "$.persons[2].name". An
        // error at the top itself has no path.
        const std::string where = failure.path.empty() ? std::string("the document") : "$" + failure.path;
        return JsonResult<T>::failure(QString::fromUtf8(where + ": " + failure.message));
    }
}

// For text whose buffer may end right after its last byte: padded_string copies it and adds the
// padding. The copy lives until decodePadded has returned.
template <typename T, typename Read>
JsonResult<T> decodeCopy(QByteArrayView json, Read&& read)
{
    const simdjson::padded_string padded(json.data(), std::size_t(json.size()));
    return decodePadded<T>(padded, read);
}

} // namespace

// The template has no general definition. Another record type needs a reader above, a
// specialisation here and its declaration in the header.
template <> JsonResult<FaceRecord> decodeJson<FaceRecord>(QByteArrayView json)
{
    return decodeCopy<FaceRecord>(json, readFace);
}

template <> JsonResult<PersonRecord> decodeJson<PersonRecord>(QByteArrayView json)
{
    return decodeCopy<PersonRecord>(json, readPerson);
}

template <> JsonResult<ScannedAssetInfo> decodeJson<ScannedAssetInfo>(QByteArrayView json)
{
    return decodeCopy<ScannedAssetInfo>(json, readAssetInfo);
}

template <> JsonResult<LibraryScanData> decodeJson<LibraryScanData>(QByteArrayView json)
{
    return decodeCopy<LibraryScanData>(json, readScanData);
}

template <> JsonResult<QList<FolderSource>> decodeJson<QList<FolderSource>>(QByteArrayView json)
{
    return decodeCopy<QList<FolderSource>>(json, readFolderSources);
}

JsonResult<LibraryScanData> decodeScanData(const QByteArray& bytes)
{
    // With capacity 1000 and size 950 only 50 bytes are spare, so the text is copied. The
    // difference is signed, so a QByteArray over raw data, whose capacity is 0, also takes this
    // way.
    if (bytes.capacity() - bytes.size() < jsonReadPadding)
        return decodeJson<LibraryScanData>(bytes);
    // The last argument tells the parser how much memory is allocated, not how long the text is;
    // the padding is the gap between the two.
    return decodePadded<LibraryScanData>(
        simdjson::padded_string_view(bytes.constData(), std::size_t(bytes.size()), std::size_t(bytes.capacity())),
        readScanData);
}
