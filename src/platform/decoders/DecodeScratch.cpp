/*
 * Makes images over malloc'ed pixel buffers and recycles those buffers through one shared list
 * behind a mutex. image() takes a fitting buffer from the list or allocates one, and gives Qt a
 * cleanup function that puts it back. The list holds free buffers only: one in use belongs to its
 * image and is not counted.
 */
#include "platform/decoders/DecodeScratch.h"

#include <cstdlib>
#include <deque>
#include <mutex>

namespace {

struct Buffer {
    uchar* data = nullptr;
    qsizetype bytes = 0;
};

class KeptBuffers {
public:
    static KeptBuffers& shared()
    {
        static KeptBuffers* buffers = new KeptBuffers; // outlives images freed at exit
        return *buffers;
    }

    // The smallest kept buffer that holds `bytes` without wasting more than as much again.
    Buffer take(qsizetype bytes)
    {
        std::lock_guard lock(m_mutex);
        auto best = m_kept.end();
        // For 10 MB, a kept 12 MB buffer wins over one of 18 MB, and one of 25 MB is passed over.
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (it->bytes >= bytes && it->bytes <= 2 * bytes && (best == m_kept.end() || it->bytes < best->bytes))
                best = it;
        if (best == m_kept.end())
            return {};
        const Buffer buffer = *best;
        m_kept.erase(best);
        m_keptBytes -= buffer.bytes;
        return buffer;
    }

    void keep(Buffer buffer)
    {
        // Freed after the lock is released, so other threads do not wait for free().
        std::deque<Buffer> released;
        {
            std::lock_guard lock(m_mutex);
            m_kept.push_back(buffer);
            m_keptBytes += buffer.bytes;
            // A buffer larger than the limit pushes out all the others and then itself.
            while (m_keptBytes > DecodeScratch::keptBytesLimit) {
                released.push_back(m_kept.front());
                m_keptBytes -= m_kept.front().bytes;
                m_kept.pop_front();
            }
        }
        for (const Buffer& gone : released)
            std::free(gone.data);
    }

    qsizetype keptBytes()
    {
        std::lock_guard lock(m_mutex);
        return m_keptBytes;
    }

private:
    std::mutex m_mutex;
    std::deque<Buffer> m_kept;
    qsizetype m_keptBytes = 0;
};

void keepAgain(void* info)
{
    Buffer* buffer = static_cast<Buffer*>(info);
    KeptBuffers::shared().keep(*buffer);
    delete buffer;
}

} // namespace

namespace DecodeScratch {

QImage image(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return {};
    const int depth = int(QImage::toPixelFormat(format).bitsPerPixel());
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits and take 16 bytes.
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    if (bytes < smallestKeptBytes)
        return QImage(size, format);
    Buffer buffer = KeptBuffers::shared().take(bytes);
    if (!buffer.data) {
        buffer = {static_cast<uchar*>(std::malloc(size_t(bytes))), bytes};
        if (!buffer.data)
            return {};
    }
    // The heap copy carries the buffer's true size, which may exceed this image's need, to
    // keepAgain().
    return QImage(buffer.data, size.width(), size.height(), bytesPerLine, format, keepAgain, new Buffer(buffer));
}

qsizetype keptBytes()
{
    return KeptBuffers::shared().keptBytes();
}

} // namespace DecodeScratch
