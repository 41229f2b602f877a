#include "platform/decoders/DecoderBackends.h"

#include <QFile>

#include <cstring>

// Qt's JPEG, GIF and BMP readers return what they could decode of a cut-off file, the rest
// painted grey. A half-copied photo must not pass for a photo, so these formats are checked
// for their end before they are read.
namespace {

// Walks the marker segments to the end-of-image marker, skipping entropy-coded data
// (stuffed 0xFF00 bytes and restart markers) and whatever follows the image, such as a
// video appended to a motion photo.
bool jpegComplete(const uchar* data, qsizetype size)
{
    const bool endsWithImageEnd = size >= 4 && data[size - 2] == 0xFF && data[size - 1] == 0xD9;
    qsizetype pos = 2;
    while (pos < size) {
        if (data[pos] != 0xFF) { // stray bytes: the reader skips them too
            ++pos;
            continue;
        }
        while (pos < size && data[pos] == 0xFF)
            ++pos;
        if (pos >= size)
            return false;
        const uchar marker = data[pos++];
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (pos + 2 > size)
            return false;
        const qsizetype length = (qsizetype(data[pos]) << 8) | data[pos + 1];
        if (length < 2)
            return false;
        pos += length;
        if (marker != 0xDA)
            continue;
        // Scan data never holds the end-of-image marker (a 0xFF there is followed by 0x00 or
        // a restart): a file that ends with it after a whole scan header is decided here,
        // without reading megabytes of scan data, which every thumbnail of a large photo paid.
        if (endsWithImageEnd && pos <= size - 2)
            return true;
        // Scan data runs to the next marker that is neither stuffing nor a restart.
        for (;;) {
            if (pos >= size)
                return false;
            const void* found = std::memchr(data + pos, 0xFF, size_t(size - pos));
            if (!found)
                return false;
            pos = static_cast<const uchar*>(found) - data;
            if (pos + 1 >= size)
                return false;
            const uchar next = data[pos + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                pos += 2;
            else if (next == 0xFF)
                pos += 1;
            else
                break;
        }
    }
    return false;
}

// Follows the blocks up to the end of the first image's data, which is all the reader uses.
bool gifComplete(const uchar* data, qsizetype size)
{
    auto skipSubBlocks = [&](qsizetype pos) -> qsizetype {
        while (pos < size && data[pos] != 0)
            pos += 1 + data[pos];
        return pos < size ? pos + 1 : -1;
    };
    if (size < 13)
        return false;
    qsizetype pos = 13;
    if (data[10] & 0x80)
        pos += 3 * (qsizetype(2) << (data[10] & 0x07));
    while (pos >= 0 && pos < size) {
        const uchar block = data[pos];
        if (block == 0x21) { // extension: label, then sub-blocks
            pos = skipSubBlocks(pos + 2);
        } else if (block == 0x2C) { // image descriptor, local table, LZW size, data
            if (pos + 10 > size)
                return false;
            const uchar flags = data[pos + 9];
            pos += 10;
            if (flags & 0x80)
                pos += 3 * (qsizetype(2) << (flags & 0x07));
            return skipSubBlocks(pos + 1) >= 0;
        } else {
            return false;
        }
    }
    return false;
}

// A bitmap shorter than the size its header declares.
bool bmpComplete(const uchar* data, qsizetype size)
{
    if (size < 14)
        return false;
    const quint32 declared = quint32(data[2]) | quint32(data[3]) << 8 | quint32(data[4]) << 16 | quint32(data[5]) << 24;
    return declared == 0 || qsizetype(declared) <= size;
}

} // namespace

bool DecoderBackends::looksComplete(const QString& path, const QByteArray& format)
{
    using Check = bool (*)(const uchar*, qsizetype);
    Check check = nullptr;
    if (format == "jpeg" || format == "jpg")
        check = jpegComplete;
    else if (format == "gif")
        check = gifComplete;
    else if (format == "bmp")
        check = bmpComplete;
    if (!check)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qsizetype size = qsizetype(file.size());
    const uchar* data = file.map(0, size);
    if (!data)
        return false;
    const bool complete = check(data, size);
    file.unmap(const_cast<uchar*>(data));
    return complete;
}
