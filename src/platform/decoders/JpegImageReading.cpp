#include "platform/decoders/DecoderBackends.h"
#include "platform/decoders/DecodeScratch.h"
#include "platform/decoders/ImageDecoder.h"

#include <QColorSpace>
#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// libjpeg reports errors by calling back; the jump leaves the library for the caller's check.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

// Warnings are damage the library works around (a bad Huffman code, a missing restart
// marker); the picture is still shown, as other viewers show it.
void keepQuiet(j_common_ptr) {}

// Each step that calls into libjpeg sets its own jump target and holds nothing that needs
// destroying, so a jump out of the library skips no destructor.
class Decompression {
public:
    Decompression(const uchar* data, qint64 size)
    {
        m_info.err = jpeg_std_error(&m_error.manager);
        m_error.manager.error_exit = jumpOut;
        m_error.manager.output_message = keepQuiet;
        jpeg_create_decompress(&m_info);
        // Progressive files hold all their coefficients; as much as the readers' own limit.
        m_info.mem->max_memory_to_use = long(2 * qint64(ImageDecoder::allocationLimitMegabytes) * 1024 * 1024);
        jpeg_mem_src(&m_info, data, static_cast<unsigned long>(size));
    }
    ~Decompression() { jpeg_destroy_decompress(&m_info); }
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;

    jpeg_decompress_struct& info() { return m_info; }

    bool readHeader()
    {
        if (setjmp(m_error.jump))
            return false;
        jpeg_save_markers(&m_info, JPEG_APP0 + 2, 0xFFFF); // the ICC profile
        return jpeg_read_header(&m_info, TRUE) == JPEG_HEADER_OK;
    }

    // The smallest reduction libjpeg offers (n/8) that still covers `target`, and pixels as
    // ARGB32 in memory, opaque; false for the four-channel kinds (CMYK), which it cannot turn
    // into those.
    bool prepare(QSize target)
    {
        if (setjmp(m_error.jump))
            return false;
        if (m_info.jpeg_color_space != JCS_YCbCr && m_info.jpeg_color_space != JCS_RGB
            && m_info.jpeg_color_space != JCS_GRAYSCALE)
            return false;
        m_info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
        m_info.scale_denom = 8;
        for (unsigned eighths = 1; eighths <= 8; ++eighths) {
            m_info.scale_num = eighths;
            jpeg_calc_output_dimensions(&m_info);
            if (int(m_info.output_width) >= target.width() && int(m_info.output_height) >= target.height())
                break;
        }
        return true;
    }

    bool readRows(QImage& into)
    {
        if (setjmp(m_error.jump))
            return false;
        jpeg_start_decompress(&m_info);
        while (m_info.output_scanline < m_info.output_height) {
            JSAMPROW row = into.scanLine(int(m_info.output_scanline));
            if (jpeg_read_scanlines(&m_info, &row, 1) != 1)
                return false;
        }
        jpeg_finish_decompress(&m_info);
        return true;
    }

    QByteArray iccProfile()
    {
        JOCTET* profile = nullptr;
        unsigned int length = 0;
        if (setjmp(m_error.jump))
            return {};
        if (!jpeg_read_icc_profile(&m_info, &profile, &length))
            return {};
        QByteArray bytes(reinterpret_cast<const char*>(profile), qsizetype(length));
        std::free(profile);
        return bytes;
    }

private:
    jpeg_decompress_struct m_info {};
    ErrorJump m_error {};
};

} // namespace

namespace JpegImageReading {

Decode decodeStored(const QString& path, QSize target)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return {true, std::nullopt};
    QByteArray read;
    const uchar* data = file.map(0, file.size());
    if (!data) {
        read = file.readAll();
        if (read.size() != file.size())
            return {true, std::nullopt};
        data = reinterpret_cast<const uchar*>(read.constData());
    }
    Decompression decompression(data, file.size());
    if (!decompression.readHeader())
        return {true, std::nullopt};
    if (!decompression.prepare(target))
        return {false, std::nullopt};
    const jpeg_decompress_struct& info = decompression.info();
    // Decoded at the reduced size into memory used again by the next decode, as the scale to
    // the exact size below makes a new picture anyway.
    QImage decoded = DecodeScratch::image(QSize(int(info.output_width), int(info.output_height)),
                                          QImage::Format_ARGB32_Premultiplied);
    if (decoded.isNull() || !decompression.readRows(decoded))
        return {true, std::nullopt};
    if (decoded.size() != target)
        decoded = decoded.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (const QByteArray icc = decompression.iccProfile(); !icc.isEmpty())
        decoded.setColorSpace(QColorSpace::fromIccProfile(icc));
    return {true, std::move(decoded)};
}

qint64 decodeBytes(QSize stored, QSize target)
{
    // As prepare() chooses, with libjpeg's rounding up of the reduced sides.
    const auto reduced = [](qint64 side, qint64 eighths) { return (side * eighths + 7) / 8; };
    qint64 eighths = 1;
    while (eighths < 8
           && (reduced(stored.width(), eighths) < target.width() || reduced(stored.height(), eighths) < target.height()))
        ++eighths;
    const qint64 decoded = reduced(stored.width(), eighths) * reduced(stored.height(), eighths);
    return (decoded + qint64(target.width()) * target.height()) * 4;
}

} // namespace JpegImageReading
