/*
 * Turns a sequence of begin, key, value and end calls into JSON text in one byte buffer. Each key,
 * value and opening bracket first goes through separate, which decides on the comma from a stack
 * of flags, one per open container. Bytes are then placed through room, which calls grow when the
 * buffer is short. With a sink, grow empties the buffer into it and reuses the space; without one,
 * the buffer is enlarged until takeBytes hands it out. The caller must balance begin and end
 * calls, and with a sink must call finish for the last chunk.
 */
#include "services/records/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
constexpr qsizetype chunkSize = 1 << 20;
} // namespace

JsonWriter::JsonWriter(Sink sink) : m_sink(std::move(sink))
{
    // Makes the full size writable at once, so text gathers up to about 1,048,576 bytes before
    // room has to call grow.
    m_buffer.resize(chunkSize);
}

void JsonWriter::grow(qsizetype count)
{
    if (m_sink) {
        finish(); // after a refusal the text goes nowhere; the caller discards the result
        // The flush has set m_size to 0, so the whole buffer is free. Only a single request larger
        // than that goes on to enlarge it, such as a text of 200,000 UTF-16 units, which asks for
        // 1,200,000 bytes.
        if (m_buffer.size() >= count)
            return;
    }
    // Growing by half keeps repeated small writes from copying the text each time, while the
    // second term covers a large request or a small buffer. From empty, a request for 1 byte gives
    // 257; when those are full, the next gives max(385, 514) = 514.
    m_buffer.resize(std::max(m_buffer.size() + m_buffer.size() / 2, m_size + count + 256));
}

bool JsonWriter::finish()
{
    // The view points into the buffer, which is overwritten afterwards, so the sink must use or
    // copy the bytes during the call. An empty buffer makes no call, and after one refusal the
    // sink is not called again.
    if (m_size > 0 && !m_sinkFailed && !m_sink(QByteArrayView(m_buffer.constData(), m_size)))
        m_sinkFailed = true;
    m_size = 0;
    return !m_sinkFailed;
}

void JsonWriter::reserve(qsizetype bytes)
{
    // Raises the size and not just the capacity, because room measures free space by size().
    if (m_buffer.size() < bytes)
        m_buffer.resize(bytes);
}

QByteArray JsonWriter::takeBytes()
{
    // Cuts off the unused tail, which was sized ahead but holds no text. The writer can then start
    // a new document, though m_failed keeps its value.
    m_buffer.truncate(m_size);
    QByteArray out;
    out.swap(m_buffer);
    m_size = 0;
    m_hasMember.clear();
    m_afterKey = false;
    return out;
}

void JsonWriter::separate()
{
    // A value right after its key takes no comma, since the key already dealt with it. For
    // {"a":1,"b":2}: key a finds the flag false and sets it, 1 only clears m_afterKey, and key b
    // finds the flag true and writes the comma. At top level the stack is empty and nothing is
    // written.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasMember.empty()) {
        if (m_hasMember.back())
            put(',');
        m_hasMember.back() = true;
    }
}

void JsonWriter::beginObject()
{
    // Must run before the push, so that the comma and the flag concern the enclosing container and
    // not the new one.
    separate();
    put('{');
    m_hasMember.push_back(false);
}

void JsonWriter::endObject()
{
    // Needs a matching beginObject, as popping an empty vector is undefined. The parent's flag was
    // set when this object began, so its next member gets a comma.
    m_hasMember.pop_back();
    put('}');
}

void JsonWriter::beginArray()
{
    separate();
    put('[');
    m_hasMember.push_back(false);
}

void JsonWriter::endArray()
{
    m_hasMember.pop_back();
    put(']');
}

void JsonWriter::key(std::string_view asciiKey)
{
    separate();
    put('"');
    writeEscapedUtf8(asciiKey);
    put("\":", 2);
    m_afterKey = true;
}

void JsonWriter::key(QStringView key)
{
    separate();
    put('"');
    writeEscaped(key);
    put("\":", 2);
    m_afterKey = true;
}

void JsonWriter::value(QStringView text)
{
    separate();
    put('"');
    writeEscaped(text);
    put('"');
}

void JsonWriter::value(std::string_view utf8)
{
    separate();
    put('"');
    writeEscapedUtf8(utf8);
    put('"');
}

void JsonWriter::value(const QUuid& id)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    separate();
    // 38 bytes are two quotes, 32 digits and four hyphens. They are requested once, and no other
    // room call may come before m_size is advanced, or the pointer could go stale.
    char* out = room(38);
    *out++ = '"';
    const auto putHex = [&](std::uint64_t number, int digits) {
        // Goes from the highest digit down and keeps leading zeros: 0x0A2B with 4 digits uses
        // shifts 12, 8, 4 and 0 and gives 0A2B.
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            *out++ = hex[(number >> shift) & 0xf];
    };
    putHex(id.data1, 8);
    *out++ = '-';
    putHex(id.data2, 4);
    *out++ = '-';
    putHex(id.data3, 4);
    *out++ = '-';
    // Joins the first two bytes of data4 into one four-digit group: 0x80 and 0x3F become 803F. The
    // other six bytes form the last group.
    putHex((std::uint64_t(id.data4[0]) << 8) | id.data4[1], 4);
    *out++ = '-';
    for (int i = 2; i < 8; ++i)
        putHex(id.data4[i], 2);
    *out++ = '"';
    m_size += 38;
}

void JsonWriter::value(bool flag)
{
    separate();
    if (flag)
        put("true", 4);
    else
        put("false", 5);
}

namespace {
template <typename Number>
qsizetype writeNumber(char* out, Number number)
{
    // 32 bytes are enough for each type used here: a 64-bit integer takes at most 20 characters
    // and a shortest-form double 24, so the error result needs no check. No terminating zero is
    // written.
    const auto result = std::to_chars(out, out + 32, number);
    return result.ptr - out;
}
} // namespace

void JsonWriter::value(std::int64_t number)
{
    separate();
    // room may flush and set m_size back to 0, so the length has to be added afterwards; the
    // right-hand side is evaluated first.
    m_size += writeNumber(room(32), number);
}

void JsonWriter::value(std::uint64_t number)
{
    separate();
    m_size += writeNumber(room(32), number);
}

// Kept apart from the double overload so that the shortest form is found for a float: 0.1f is
// written as 0.1, but widened to double it would be 0.10000000149011612.
void JsonWriter::value(float number)
{
    separate();
    if (!std::isfinite(number)) {
        // separate has already run, so a comma or a key may stand without its value. The text is
        // no longer valid JSON from here on, and nothing in this class clears the flag.
        m_failed = true;
        return;
    }
    m_size += writeNumber(room(32), number);
}

void JsonWriter::value(double number)
{
    separate();
    if (!std::isfinite(number)) {
        m_failed = true;
        return;
    }
    m_size += writeNumber(room(32), number);
}

namespace {
bool needsEscape(char32_t c)
{
    return c < 0x20 || c == '"' || c == '\\' || c == '/';
}
} // namespace

void JsonWriter::writeEscapedByte(char c)
{
    switch (c) {
    case '"': put("\\\"", 2); return;
    case '\\': put("\\\\", 2); return;
    case '/': put("\\/", 2); return;
    case '\b': put("\\b", 2); return;
    case '\f': put("\\f", 2); return;
    case '\n': put("\\n", 2); return;
    case '\r': put("\\r", 2); return;
    case '\t': put("\\t", 2); return;
    default: break;
    }
    static constexpr char hex[] = "0123456789abcdef";
    const char escaped[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xf], hex[c & 0xf]};
    put(escaped, sizeof escaped);
}

// Bytes from 0x80 up are copied as they are and not checked, so the input must already be valid
// UTF-8.
void JsonWriter::writeEscapedUtf8(std::string_view utf8)
{
    for (char c : utf8) {
        if (needsEscape(static_cast<unsigned char>(c)))
            writeEscapedByte(c);
        else
            put(c);
    }
}

// Converts UTF-16 to UTF-8 while escaping, so no temporary string is made per value.
// A lone surrogate cannot be written as UTF-8 and becomes U+FFFD.
void JsonWriter::writeEscaped(QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    // At most 3 bytes of UTF-8 per UTF-16 unit, 6 for an escaped control character.
    room(text.size() * 6);
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            if (needsEscape(c))
                writeEscapedByte(static_cast<char>(c));
            else
                m_buffer.data()[m_size++] = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            // Takes the second unit only when it completes the pair: D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600. Otherwise just one unit is used up, and the next is
            // looked at on its own.
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
            else
                c = 0xFFFD;
        }
        char* out = m_buffer.data() + m_size;
        // Each branch writes all but the last byte, which the line after the branches adds for
        // every length. U+00E9 becomes C3 A9, and U+1F600 becomes F0 9F 98 80.
        if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
        m_size = out - m_buffer.data();
    }
}
