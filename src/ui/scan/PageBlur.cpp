/*
 * Blurs images in software and remembers which page picture was last asked for. A caller first
 * asks wants, then has blurred do the work, then hands the result to adopt. The static blur
 * touches no members, which lets it run on another thread while the rest stays with the owner.
 */
#include "ui/scan/PageBlur.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// One box pass along `count` pixels `stride` apart, all four channels at once.
void boxPass(quint32* base, int count, int stride, int box, std::vector<quint32>& line)
{
    // The results overwrite the pixels in place, so the sums read from this copy of the original
    // line.
    for (int i = 0; i < count; ++i)
        line[std::size_t(i)] = base[i * stride];
    std::array<int, 4> sum{};
    auto add = [&](quint32 pixel, int sign) {
        for (int c = 0; c < 4; ++c)
            sum[std::size_t(c)] += sign * int((pixel >> (8 * c)) & 0xFF);
    };
    // A running sum makes the cost per pixel independent of the box size. For 10, 20, 60 and a box
    // of 1, it starts at 10 + 10 + 20 = 40 and gives 13, then 90 gives 30, then 140 gives 46.
    for (int i = -box; i <= box; ++i)
        add(line[std::size_t(std::clamp(i, 0, count - 1))], 1);
    const int width = 2 * box + 1;
    for (int i = 0; i < count; ++i) {
        quint32 pixel = 0;
        for (int c = 0; c < 4; ++c)
            pixel |= quint32(sum[std::size_t(c)] / width) << (8 * c);
        base[i * stride] = pixel;
        add(line[std::size_t(std::min(i + box + 1, count - 1))], 1);
        add(line[std::size_t(std::max(i - box, 0))], -1);
    }
}

} // namespace

PageBlur::PageBlur(qreal radius)
    : m_radius(radius)
{
}

QImage PageBlur::blurred(QImage image, qreal radius)
{
    if (image.isNull() || radius <= 0)
        return image;
    image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes approximate a Gaussian; the radius reads as about two sigma.
    const qreal sigma = radius / 2.0;
    const int box = std::max(1, int(std::lround(std::sqrt(sigma * sigma + 1.0) - 0.5)));
    const int w = image.width(), h = image.height();
    const int stride = int(image.bytesPerLine() / 4);
    std::vector<quint32> line(std::size_t(std::max(w, h)));
    auto* pixels = reinterpret_cast<quint32*>(image.bits());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxPass(pixels + y * stride, w, 1, box, line);
        for (int x = 0; x < w; ++x)
            boxPass(pixels + x, h, stride, box, line);
    }
    return image;
}

bool PageBlur::wants(const QImage& source)
{
    if (!m_asked.isNull() && source == m_asked)
        return false;
    // Remembered before the blur is done, so an unchanged page is not asked for twice meanwhile.
    m_asked = source;
    return true;
}

void PageBlur::adopt(QImage source, const QImage& blurred)
{
    m_picture = QPixmap::fromImage(blurred);
    // Makes the picture draw at the page's logical size.
    m_picture.setDevicePixelRatio(source.devicePixelRatio());
    ++m_blurCount;
}

void PageBlur::clear()
{
    m_asked = {};
    m_picture = {};
}
