#include "ui/theme/Shadow.h"

#include "ui/theme/Shapes.h"

#include <QPixmapCache>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// One horizontal then one vertical box pass over an 8-bit alpha image.
void boxBlurPass(QImage& image, int box)
{
    if (box < 1)
        return;
    const int w = image.width(), h = image.height();
    std::vector<int> line(std::size_t(std::max(w, h)));
    auto blurLine = [&](uchar* base, int count, int stride) {
        for (int i = 0; i < count; ++i)
            line[std::size_t(i)] = base[i * stride];
        int sum = 0;
        for (int i = -box; i <= box; ++i)
            sum += line[std::size_t(std::clamp(i, 0, count - 1))];
        const int width = 2 * box + 1;
        for (int i = 0; i < count; ++i) {
            base[i * stride] = uchar(sum / width);
            sum += line[std::size_t(std::min(i + box + 1, count - 1))];
            sum -= line[std::size_t(std::max(i - box, 0))];
        }
    };
    for (int y = 0; y < h; ++y)
        blurLine(image.scanLine(y), w, 1);
    for (int x = 0; x < w; ++x)
        blurLine(image.scanLine(0) + x, h, int(image.bytesPerLine()));
}

// Three box passes approximate a Gaussian; the platform's radius reads as about two sigma.
int boxFor(qreal radius);

void gaussianBlur(QImage& alpha, qreal radius)
{
    const int box = boxFor(radius);
    for (int pass = 0; pass < 3; ++pass)
        boxBlurPass(alpha, box);
}

int boxFor(qreal radius)
{
    const qreal sigma = radius / 2.0;
    return int(std::lround(std::sqrt(sigma * sigma + 1.0) - 0.5));
}

qreal cornerSpan(QSizeF shape, qreal cornerRadius)
{
    return std::clamp(cornerRadius * 1.28, 0.0, std::min(shape.width(), shape.height()) / 2.0);
}

// The blurred shape with `extra` identical middle columns and rows left out.
QImage blurredShape(QSizeF shape, qreal cornerRadius, qreal radius, qreal dpr, QSize pixels, QSize extra)
{
    const qreal pad = radius * 1.5 + 1;
    const QSizeF drawn(shape.width() - extra.width() / dpr, shape.height() - extra.height() / dpr);
    QImage alpha(pixels - extra, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.fillPath(Shapes::continuousRoundedRect(QRectF(QPointF(pad, pad), drawn), cornerRadius), Qt::black);
    }
    gaussianBlur(alpha, radius * dpr);
    return alpha;
}

// How many middle pixels of one side of `pixels` repeat the centre one: past the corner
// curves and the blur's reach from them, every column (row) is the same.
int repeatedPixels(int pixels, qreal pad, qreal span, qreal radius, qreal dpr)
{
    const int edge = int(std::ceil((pad + span) * dpr)) + 3 * boxFor(radius * dpr) + 2;
    return std::max(0, pixels - (2 * edge + 1));
}

// Widens `small` to `pixels` by repeating its centre column and row, where the big picture is
// constant anyway.
QImage stretched(const QImage& small, QSize pixels)
{
    if (small.size() == pixels)
        return small;
    const int extraX = pixels.width() - small.width(), extraY = pixels.height() - small.height();
    const int cx = small.width() / 2, cy = small.height() / 2;
    QImage out(pixels, QImage::Format_Alpha8);
    for (int y = 0; y < pixels.height(); ++y) {
        const int sy = y < cy ? y : (y < cy + extraY ? cy : y - extraY);
        const uchar* src = small.constScanLine(sy);
        uchar* dst = out.scanLine(y);
        std::memcpy(dst, src, std::size_t(cx));
        std::memset(dst + cx, src[cx], std::size_t(extraX));
        std::memcpy(dst + cx + extraX, src + cx, std::size_t(small.width() - cx));
    }
    return out;
}

QPixmap renderShadow(QSizeF shape, qreal cornerRadius, const ShadowStyle& style, qreal dpr)
{
    const QImage alpha = Shadow::alphaMask(shape, cornerRadius, style.radius, dpr, true);
    QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(style.color);
    {
        QPainter p(&tinted);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
    }
    QPixmap pixmap = QPixmap::fromImage(tinted);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

} // namespace

QImage Shadow::alphaMask(QSizeF shape, qreal cornerRadius, qreal radius, qreal dpr, bool repeatMiddle)
{
    const qreal pad = radius * 1.5 + 1;
    const QSize pixels((QSizeF(shape.width() + 2 * pad, shape.height() + 2 * pad) * dpr).toSize());
    const qreal span = cornerSpan(shape, cornerRadius);
    QSize extra(0, 0);
    if (repeatMiddle) {
        extra = QSize(repeatedPixels(pixels.width(), pad, span, radius, dpr),
                      repeatedPixels(pixels.height(), pad, span, radius, dpr));
        // The shorter shape must keep the same corners.
        const QSizeF drawn(shape.width() - extra.width() / dpr, shape.height() - extra.height() / dpr);
        if (cornerSpan(drawn, cornerRadius) != span)
            extra = QSize(0, 0);
    }
    return stretched(blurredShape(shape, cornerRadius, radius, dpr, pixels, extra), pixels);
}

QMarginsF Shadow::extent(std::span<const ShadowStyle> shadows)
{
    QMarginsF margins;
    for (const ShadowStyle& s : shadows) {
        const qreal pad = s.radius * 1.5 + 1;
        margins.setLeft(std::max(margins.left(), pad - s.offset.x()));
        margins.setRight(std::max(margins.right(), pad + s.offset.x()));
        margins.setTop(std::max(margins.top(), pad - s.offset.y()));
        margins.setBottom(std::max(margins.bottom(), pad + s.offset.y()));
    }
    return margins;
}

void Shadow::paint(QPainter& painter, const QRectF& shape, qreal cornerRadius, std::span<const ShadowStyle> shadows)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (const ShadowStyle& style : shadows) {
        const QString key = QStringLiteral("trelvane-shadow:%1x%2:%3:%4:%5:%6")
                                .arg(shape.width()).arg(shape.height()).arg(cornerRadius)
                                .arg(style.radius).arg(style.color.rgba()).arg(dpr);
        QPixmap pixmap;
        if (!QPixmapCache::find(key, &pixmap)) {
            pixmap = renderShadow(shape.size(), cornerRadius, style, dpr);
            QPixmapCache::insert(key, pixmap);
        }
        const qreal pad = style.radius * 1.5 + 1;
        painter.drawPixmap(shape.topLeft() + style.offset - QPointF(pad, pad), pixmap);
    }
}
