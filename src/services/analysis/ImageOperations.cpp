/*
 * Scales, crops and hashes images, passing failure on as an empty optional. Both hashes read a
 * small grey grid from grayscalePixels, so a change to its scaling or grey conversion alters both
 * and breaks comparison with stored values. Scaling works on premultiplied pixels, which keeps the
 * hidden colour of transparent areas out of their neighbours. cropFace stands apart: it copies
 * pixels without scaling or converting them.
 */
#include "services/analysis/ImageAnalysis.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>

namespace {

// Transparent pixels must read as black in the grey grid; premultiplied colour is the
// colour composited over black, so it is converted to this format before reading.
constexpr QImage::Format kWorkingFormat = QImage::Format_ARGB32_Premultiplied;

// A 3000 x 2 image reduced to 512 would get a height of 0.34, rounded to 0; the floor of 1 keeps
// the scaled image from being empty.
int scaledSide(int side, double scale)
{
    // std::lround rounds halves away from zero.
    return std::max(1L, std::lround(double(side) * scale));
}

// Fixed integer weights (ITU-R BT.601, sum 256). Stored fingerprints are only comparable
// when made by the same conversion, so these must never change.
uchar grey(QRgb premultiplied)
{
    const int value = 77 * qRed(premultiplied) + 150 * qGreen(premultiplied) + 29 * qBlue(premultiplied);
    // Adding 128 rounds to nearest before the division by 256. White gives 65280 + 128, shifted to
    // 255, so the result fits a byte.
    return uchar((value + 128) >> 8);
}

} // namespace

std::optional<QImage> downscaled(const QImage& image, int maxDimension)
{
    if (image.isNull() || maxDimension < 1)
        return std::nullopt;
    const int longer = std::max(image.width(), image.height());
    if (longer <= maxDimension)
        return image;
    // One factor serves both sides: 4000 x 3000 with a limit of 512 gives 0.128, hence 512 x 384.
    const double scale = double(maxDimension) / double(longer);
    QImage scaled = image.convertToFormat(kWorkingFormat)
                        .scaled(scaledSide(image.width(), scale), scaledSide(image.height(), scale),
                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return std::nullopt;
    return scaled;
}

std::optional<QImage> cropFace(const QImage& image, const QRectF& boundingBox, double padding)
{
    if (image.isNull())
        return std::nullopt;
    const double W = image.width();
    const double H = image.height();
    const double w = boundingBox.width() * W;
    const double h = boundingBox.height() * H;
    const double x = boundingBox.x() * W - padding * w;
    // Flips the bottom-left origin to the image's top row. With H 1000, box y 0.6, height 0.2 and
    // padding 0.2, the face starts at 200 and the padded crop at 160, ending at 440.
    const double y = (1.0 - boundingBox.y() - boundingBox.height()) * H - padding * h;
    const double left = std::max(x, 0.0);
    const double top = std::max(y, 0.0);
    const double right = std::min(x + w + 2 * padding * w, W);
    const double bottom = std::min(y + h + 2 * padding * h, H);
    // The negated comparisons also refuse NaN, which a corrupt stored box could hold.
    if (!(right > left) || !(bottom > top))
        return std::nullopt;
    // Rounding outward never cuts into the padded box: 10.3 to 20.2 becomes columns 10 to 20. The
    // edges are already clipped, so the result stays inside the image.
    const int x0 = int(std::floor(left));
    const int y0 = int(std::floor(top));
    const int x1 = int(std::ceil(right));
    const int y1 = int(std::ceil(bottom));
    QImage crop = image.copy(x0, y0, x1 - x0, y1 - y0);
    if (crop.isNull())
        return std::nullopt;
    return crop;
}

std::optional<QByteArray> grayscalePixels(const QImage& image, int width, int height)
{
    if (image.isNull() || width < 1 || height < 1)
        return std::nullopt;
    QImage grid = image.convertToFormat(kWorkingFormat)
                      .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The loop below reads each row as 32-bit QRgb values, so the format is checked again after
    // scaling.
    if (grid.format() != kWorkingFormat)
        grid = grid.convertToFormat(kWorkingFormat);
    if (grid.isNull())
        return std::nullopt;
    QByteArray bytes(qsizetype(width) * height, '\0');
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    for (int row = 0; row < height; ++row) {
        // Rows are fetched one by one, while the output is packed without gaps, as the index
        // arithmetic in perceptualHash requires.
        const auto* line = reinterpret_cast<const QRgb*>(grid.constScanLine(row));
        for (int column = 0; column < width; ++column)
            *out++ = grey(line[column]);
    }
    return bytes;
}

std::optional<QString> duplicateHash(const QImage& image)
{
    // The digest is all or nothing: one grey byte of difference in the grid changes it entirely.
    const auto pixels = grayscalePixels(image, 32, 32);
    if (!pixels)
        return std::nullopt;
    return hexString(QCryptographicHash::hash(*pixels, QCryptographicHash::Sha256));
}

std::optional<quint64> perceptualHash(const QImage& image)
{
    // Nine columns give eight neighbouring pairs in each of the eight rows, filling 64 bits.
    const auto pixels = grayscalePixels(image, 9, 8);
    if (!pixels)
        return std::nullopt;
    const auto* grid = reinterpret_cast<const uchar*>(pixels->constData());
    quint64 hash = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            // Equal neighbours leave the bit clear, so a plain image hashes to 0. Row 2, column 3
            // compares bytes 21 and 22 and sets bit 19.
            if (grid[row * 9 + column] > grid[row * 9 + column + 1])
                hash |= quint64(1) << (row * 8 + column);
        }
    }
    return hash;
}

QString hexString(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex());
}
