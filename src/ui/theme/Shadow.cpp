#include "ui/theme/Shadow.h"

#include "ui/theme/Shapes.h"

#include <QPixmapCache>

#include <algorithm>
#include <cmath>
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
void gaussianBlur(QImage& alpha, qreal radius)
{
    const qreal sigma = radius / 2.0;
    const int box = int(std::lround(std::sqrt(sigma * sigma + 1.0) - 0.5));
    for (int pass = 0; pass < 3; ++pass)
        boxBlurPass(alpha, box);
}

QPixmap renderShadow(QSizeF shape, qreal cornerRadius, const ShadowStyle& style, qreal dpr)
{
    const qreal pad = style.radius * 1.5 + 1;
    const QSize pixels((QSizeF(shape.width() + 2 * pad, shape.height() + 2 * pad) * dpr).toSize());
    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.fillPath(Shapes::continuousRoundedRect(QRectF(QPointF(pad, pad), shape), cornerRadius), Qt::black);
    }
    gaussianBlur(alpha, style.radius * dpr);
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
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
