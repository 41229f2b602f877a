#pragma once

#include <QByteArray>
#include <QStringView>

#include <cstdint>
#include <string_view>
#include <vector>

// A streaming writer of compact UTF-8 JSON. Floats are written in shortest round-trip
// form, integers exactly over the whole 64-bit range (a double would lose hashes above
// 2^53), and "/" inside strings as "\/". A non-finite number cannot be written: the
// writer marks itself failed and the caller discards the whole output.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // Inside an object every value follows a key.
    void key(std::string_view asciiKey);
    void key(QStringView key);

    void value(QStringView text);
    void value(std::string_view utf8);
    void value(bool flag);
    void value(std::int64_t number);
    void value(std::uint64_t number);
    void value(float number);
    void value(double number);

    bool failed() const { return m_failed; }
    QByteArray takeBytes();
    void reserve(qsizetype bytes) { m_out.reserve(bytes); }

private:
    void separate();
    void writeEscaped(QStringView text);
    void writeEscapedUtf8(std::string_view utf8);
    void escapeAscii(char c);

    QByteArray m_out;
    std::vector<bool> m_hasMember; // one flag per open container
    bool m_afterKey = false;
    bool m_failed = false;
};
