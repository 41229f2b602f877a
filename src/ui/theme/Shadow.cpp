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

// How far a shadow of this blur radius reaches past its shape, on each side.
qreal padFor(qreal radius)
{
    return radius * 1.5 + 1;
}

// The shape with `extra` device pixels of its middle left out.
QSizeF withoutMiddle(QSizeF shape, QSize extra, qreal dpr)
{
    return QSizeF(shape.width() - extra.width() / dpr, shape.height() - extra.height() / dpr);
}

// The blurred shape with `extra` identical middle columns and rows left out.
QImage blurredShape(QSizeF shape, qreal cornerRadius, qreal radius, qreal dpr, QSize pixels, QSize extra)
{
    const qreal pad = padFor(radius);
    const QSizeF drawn = withoutMiddle(shape, extra, dpr);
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

QSize maskPixels(QSizeF shape, qreal radius, qreal dpr)
{
    const qreal pad = padFor(radius);
    return (QSizeF(shape.width() + 2 * pad, shape.height() + 2 * pad) * dpr).toSize();
}

// How many device pixels of the mask's middle columns and rows repeat its centre ones.
QSize repeatedMiddle(QSizeF shape, qreal cornerRadius, qreal radius, qreal dpr)
{
    const qreal pad = padFor(radius);
    const QSize pixels = maskPixels(shape, radius, dpr);
    const qreal span = cornerSpan(shape, cornerRadius);
    const QSize extra(repeatedPixels(pixels.width(), pad, span, radius, dpr),
                      repeatedPixels(pixels.height(), pad, span, radius, dpr));
    // The shorter shape must keep the same corners.
    const QSizeF drawn = withoutMiddle(shape, extra, dpr);
    return cornerSpan(drawn, cornerRadius) == span ? extra : QSize(0, 0);
}

// The shadow's picture in its colour, from its coverage.
QPixmap tinted(const QImage& alpha, const QColor& color)
{
    QImage picture(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    {
        QPainter p(&picture);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
    }
    return QPixmap::fromImage(picture);
}

// The shadow's picture, cached: with its repeated middle left out when `extra` says so,
// whole when `whole`.
QPixmap cachedPicture(QSizeF shape, qreal cornerRadius, const ShadowStyle& style, qreal dpr, QSize extra, bool whole)
{
    // Shapes that differ only in their repeated middle share one patch.
    const QSizeF keyed = whole ? shape : withoutMiddle(shape, extra, dpr);
    const QString key = QStringLiteral("trelvane-shadow:%1x%2:%3:%4:%5:%6:%7")
                            .arg(keyed.width()).arg(keyed.height()).arg(cornerRadius)
                            .arg(style.radius).arg(style.color.rgba()).arg(dpr).arg(whole ? u'w' : u'p');
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    const QSize pixels = maskPixels(shape, style.radius, dpr);
    const QImage alpha = blurredShape(shape, cornerRadius, style.radius, dpr, pixels, extra);
    picture = tinted(whole ? stretched(alpha, pixels) : alpha, style.color);
    QPixmapCache::insert(key, picture);
    return picture;
}

// Shadows of more device pixels than this are drawn from a patch.
constexpr qint64 patchThreshold = 256 * 256;

// Draws `patch` widened by `extra` device pixels at `origin` (device pixels): corners and
// edges as they are, the repeated middle column and row stretched, the constant centre
// filled. A card's shadow is then a small picture, not one as large as the card: the large
// one cost a page fault per 4 KB whenever the cache had let it go.
void drawPatch(QPainter& painter, QPoint origin, const QPixmap& patch, QSize extra, qreal dpr, const QColor& centre)
{
    const int cx = patch.width() / 2, cy = patch.height() / 2;
    const int sourceX[] = {0, cx, cx}, sourceW[] = {cx, 1, patch.width() - cx};
    const int sourceY[] = {0, cy, cy}, sourceH[] = {cy, 1, patch.height() - cy};
    const int targetX[] = {0, cx, cx + extra.width()}, targetW[] = {cx, extra.width(), patch.width() - cx};
    const int targetY[] = {0, cy, cy + extra.height()}, targetH[] = {cy, extra.height(), patch.height() - cy};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (targetW[column] <= 0 || targetH[row] <= 0)
                continue;
            const QRectF target(QPointF(origin.x() + targetX[column], origin.y() + targetY[row]) / dpr,
                                QSizeF(targetW[column], targetH[row]) / dpr);
            // The middle lies past the blur's reach from every edge: the full colour.
            if (row == 1 && column == 1)
                painter.fillRect(target, centre);
            else
                painter.drawPixmap(target, patch, QRectF(sourceX[column], sourceY[row], sourceW[column], sourceH[row]));
        }
    }
}

} // namespace

QImage Shadow::alphaMask(QSizeF shape, qreal cornerRadius, qreal radius, qreal dpr, bool repeatMiddle)
{
    const QSize pixels = maskPixels(shape, radius, dpr);
    const QSize extra = repeatMiddle ? repeatedMiddle(shape, cornerRadius, radius, dpr) : QSize(0, 0);
    return stretched(blurredShape(shape, cornerRadius, radius, dpr, pixels, extra), pixels);
}

QMarginsF Shadow::extent(std::span<const ShadowStyle> shadows)
{
    QMarginsF margins;
    for (const ShadowStyle& s : shadows) {
        const qreal pad = padFor(s.radius);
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
    // Pieces meet on whole device pixels only when nothing but a move is applied.
    const bool moved = painter.worldTransform().type() <= QTransform::TxTranslate;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const ShadowStyle& style : shadows) {
        const QSize extra = repeatedMiddle(shape.size(), cornerRadius, style.radius, dpr);
        const QSize pixels = maskPixels(shape.size(), style.radius, dpr);
        // A small shadow is one blit; nine pieces would cost more than they save.
        const bool large = qint64(pixels.width()) * pixels.height() > patchThreshold;
        const bool whole = extra.isEmpty() || !moved || !large;
        const QPixmap picture = cachedPicture(shape.size(), cornerRadius, style, dpr, extra, whole);
        const qreal pad = padFor(style.radius);
        const QPointF origin = shape.topLeft() + style.offset - QPointF(pad, pad);
        if (whole) {
            painter.drawPixmap(QRectF(origin, QSizeF(picture.size()) / dpr), picture, QRectF(picture.rect()));
            continue;
        }
        const QPointF device = painter.worldTransform().map(origin) * dpr;
        painter.save();
        painter.resetTransform();
        drawPatch(painter, QPoint(qRound(device.x()), qRound(device.y())), picture, extra, dpr, style.color);
        painter.restore();
    }
    painter.restore();
}
