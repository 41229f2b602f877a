#include "services/records/JsonWriter.h"

#include <charconv>
#include <cmath>

void JsonWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasMember.empty()) {
        if (m_hasMember.back())
            m_out.append(',');
        m_hasMember.back() = true;
    }
}

void JsonWriter::beginObject()
{
    separate();
    m_out.append('{');
    m_hasMember.push_back(false);
}

void JsonWriter::endObject()
{
    m_hasMember.pop_back();
    m_out.append('}');
}

void JsonWriter::beginArray()
{
    separate();
    m_out.append('[');
    m_hasMember.push_back(false);
}

void JsonWriter::endArray()
{
    m_hasMember.pop_back();
    m_out.append(']');
}

void JsonWriter::key(std::string_view asciiKey)
{
    separate();
    m_out.append('"');
    writeEscapedUtf8(asciiKey);
    m_out.append("\":", 2);
    m_afterKey = true;
}

void JsonWriter::key(QStringView key)
{
    separate();
    m_out.append('"');
    writeEscaped(key);
    m_out.append("\":", 2);
    m_afterKey = true;
}

void JsonWriter::value(QStringView text)
{
    separate();
    m_out.append('"');
    writeEscaped(text);
    m_out.append('"');
}

void JsonWriter::value(std::string_view utf8)
{
    separate();
    m_out.append('"');
    writeEscapedUtf8(utf8);
    m_out.append('"');
}

void JsonWriter::value(bool flag)
{
    separate();
    if (flag)
        m_out.append("true", 4);
    else
        m_out.append("false", 5);
}

namespace {
template <typename Number>
void appendNumber(QByteArray& out, Number number)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr - buffer);
}
} // namespace

void JsonWriter::value(std::int64_t number)
{
    separate();
    appendNumber(m_out, number);
}

void JsonWriter::value(std::uint64_t number)
{
    separate();
    appendNumber(m_out, number);
}

void JsonWriter::value(float number)
{
    separate();
    if (!std::isfinite(number)) {
        m_failed = true;
        return;
    }
    appendNumber(m_out, number);
}

void JsonWriter::value(double number)
{
    separate();
    if (!std::isfinite(number)) {
        m_failed = true;
        return;
    }
    appendNumber(m_out, number);
}

QByteArray JsonWriter::takeBytes()
{
    QByteArray out;
    out.swap(m_out);
    m_hasMember.clear();
    m_afterKey = false;
    return out;
}

void JsonWriter::escapeAscii(char c)
{
    switch (c) {
    case '"': m_out.append("\\\"", 2); return;
    case '\\': m_out.append("\\\\", 2); return;
    case '/': m_out.append("\\/", 2); return;
    case '\b': m_out.append("\\b", 2); return;
    case '\f': m_out.append("\\f", 2); return;
    case '\n': m_out.append("\\n", 2); return;
    case '\r': m_out.append("\\r", 2); return;
    case '\t': m_out.append("\\t", 2); return;
    default: break;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
        static constexpr char hex[] = "0123456789abcdef";
        const char escaped[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xf], hex[c & 0xf]};
        m_out.append(escaped, sizeof escaped);
        return;
    }
    m_out.append(c);
}

namespace {
bool needsEscape(unsigned c)
{
    return c < 0x20 || c == '"' || c == '\\' || c == '/';
}
} // namespace

void JsonWriter::writeEscapedUtf8(std::string_view utf8)
{
    for (char c : utf8) {
        if (needsEscape(static_cast<unsigned char>(c)))
            escapeAscii(c);
        else
            m_out.append(c);
    }
}

// Converts UTF-16 to UTF-8 while escaping, so no temporary string is made per value.
// A lone surrogate cannot be written as UTF-8 and becomes U+FFFD.
void JsonWriter::writeEscaped(QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            if (needsEscape(c))
                escapeAscii(static_cast<char>(c));
            else
                m_out.append(static_cast<char>(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
            else
                c = 0xFFFD;
        }
        char bytes[4];
        int length = 0;
        if (c < 0x800) {
            bytes[length++] = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            bytes[length++] = static_cast<char>(0xE0 | (c >> 12));
            bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            bytes[length++] = static_cast<char>(0xF0 | (c >> 18));
            bytes[length++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
        m_out.append(bytes, length);
    }
}
