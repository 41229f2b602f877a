#pragma once

#include <QByteArray>
#include <QStringView>
#include <QUuid>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

// A streaming writer of compact UTF-8 JSON. Floats are written in shortest round-trip
// form, integers exactly over the whole 64-bit range (a double would lose hashes above
// 2^53), and "/" inside strings as "\/". A non-finite number cannot be written: the
// writer marks itself failed and the caller discards the whole output.
//
// Without a sink the text is built in memory (takeBytes). With one, it is handed over in
// chunks of about a megabyte as it is made, so a large document never sits in memory whole.
class JsonWriter {
public:
    // Receives the next chunk of text; returns false when it could not take it.
    using Sink = std::function<bool(QByteArrayView chunk)>;

    JsonWriter() = default;
    explicit JsonWriter(Sink sink);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // Inside an object every value follows a key.
    void key(std::string_view asciiKey);
    void key(QStringView key);

    void value(QStringView text);
    void value(std::string_view utf8);
    void value(const QUuid& id); // 8-4-4-4-12 upper-case hexadecimal digits
    void value(bool flag);
    void value(std::int64_t number);
    void value(std::uint64_t number);
    void value(float number);
    void value(double number);

    bool failed() const { return m_failed; }
    bool sinkFailed() const { return m_sinkFailed; }
    QByteArray takeBytes();
    void reserve(qsizetype bytes);
    // Hands the rest of the text to the sink; false when the sink refused any of it.
    bool finish();

private:
    void separate();
    void writeEscaped(QStringView text);
    void writeEscapedUtf8(std::string_view utf8);
    void writeEscapedByte(char c);

    // Room for at least `count` more bytes at the write position.
    char* room(qsizetype count)
    {
        if (m_buffer.size() - m_size < count)
            grow(count);
        return m_buffer.data() + m_size;
    }
    void put(char c) { *room(1) = c, ++m_size; }
    void put(const char* bytes, qsizetype count)
    {
        std::memcpy(room(count), bytes, std::size_t(count));
        m_size += count;
    }
    void grow(qsizetype count);

    Sink m_sink;
    QByteArray m_buffer; // sized ahead; only the first m_size bytes are written
    qsizetype m_size = 0;
    std::vector<bool> m_hasMember; // one flag per open container
    bool m_afterKey = false;
    bool m_failed = false;
    bool m_sinkFailed = false;
};
