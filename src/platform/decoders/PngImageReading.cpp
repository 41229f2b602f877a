#include "platform/decoders/DecoderBackends.h"
#include "platform/decoders/RowDownscaler.h"

#include <QColorSpace>
#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <png.h>

namespace {

[[noreturn]] void jumpOut(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Warnings are damage libpng works around (a bad ancillary chunk); the picture still shows.
void keepQuiet(png_structp, png_const_charp) {}

// Each step that calls into libpng sets its own jump target and holds nothing that needs
// destroying, so a jump out of the library skips no destructor.
class Decompression {
public:
    explicit Decompression(FILE* file) : m_file(file)
    {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOut, keepQuiet);
        if (m_png)
            m_info = png_create_info_struct(m_png);
    }
    ~Decompression()
    {
        if (m_png)
            png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
        std::fclose(m_file);
    }
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;

    // Reads the header and asks libpng for 8-bit ARGB32 rows (in memory order) of any kind
    // of PNG: palette, grey and 16-bit pictures expanded, a missing alpha filled in.
    // False for an interlaced or unreadable file.
    bool prepare(QSize& size)
    {
        if (!m_png || !m_info)
            return false;
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_init_io(m_png, m_file);
        png_read_info(m_png, m_info);
        if (png_get_interlace_type(m_png, m_info) != PNG_INTERLACE_NONE)
            return false;
        png_set_expand(m_png);
        png_set_scale_16(m_png);
        png_set_gray_to_rgb(m_png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_bgr(m_png);
        png_set_filler(m_png, 0xFF, PNG_FILLER_AFTER);
#else
        png_set_swap_alpha(m_png);
        png_set_filler(m_png, 0xFF, PNG_FILLER_BEFORE);
#endif
        png_read_update_info(m_png, m_info);
        const png_uint_32 width = png_get_image_width(m_png, m_info);
        if (png_get_bit_depth(m_png, m_info) != 8 || png_get_channels(m_png, m_info) != 4
            || png_get_rowbytes(m_png, m_info) != size_t(width) * 4)
            return false;
        size = QSize(int(width), int(png_get_image_height(m_png, m_info)));
        return true;
    }

    // Every row in turn into `scaler`, premultiplied on the way; then the rest of the file,
    // so a file cut off after its pixels is refused as Qt's reader refuses it.
    bool readRows(QRgb* row, int width, int height, RowDownscaler& scaler)
    {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        for (int y = 0; y < height; ++y) {
            png_read_row(m_png, reinterpret_cast<png_bytep>(row), nullptr);
            for (int x = 0; x < width; ++x)
                row[x] = qPremultiply(row[x]);
            scaler.addRow(row);
        }
        png_read_end(m_png, nullptr);
        return true;
    }

    QByteArray iccProfile()
    {
        if (setjmp(png_jmpbuf(m_png)))
            return {};
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        if (!png_get_iCCP(m_png, m_info, &name, &compression, &profile, &length) || !profile)
            return {};
        return QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length));
    }

private:
    FILE* m_file;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

FILE* openFile(const QString& path)
{
    return std::fopen(QFile::encodeName(path).constData(), "rb");
}

} // namespace

namespace PngImageReading {

bool readsRowByRow(const QString& path)
{
    // The signature, then the IHDR chunk, whose last byte is the interlace method.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(29);
    return head.size() == 29 && head.mid(12, 4) == "IHDR" && head.at(28) == 0;
}

qint64 decodeBytes(QSize stored, QSize target)
{
    return qint64(stored.width()) * 4 + qint64(target.width()) * target.height() * 4
        + RowDownscaler::workingBytes(stored, target);
}

std::optional<QImage> decodeStored(const QString& path, QSize target)
{
    FILE* file = openFile(path);
    if (!file)
        return std::nullopt;
    Decompression decompression(file);
    QSize size;
    if (!decompression.prepare(size) || size.isEmpty())
        return std::nullopt;
    target = target.boundedTo(size);
    RowDownscaler scaler(size, target);
    std::vector<QRgb> row(size_t(size.width()));
    if (!decompression.readRows(row.data(), size.width(), size.height(), scaler))
        return std::nullopt;
    QImage image = scaler.result();
    if (image.isNull())
        return std::nullopt;
    if (const QByteArray icc = decompression.iccProfile(); !icc.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(icc));
    return image;
}

} // namespace PngImageReading
