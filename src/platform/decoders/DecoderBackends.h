#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// The readers behind ImageDecoder. Each takes a path already checked to be a regular,
// non-empty file and bounds of at least 1 x 1, and returns an upright image that fits them.
// Each asks `beforeDecode` (always callable) once it knows the stored size, before decoding,
// with the memory its decode will hold at the peak (the full-size picture where the format
// is decoded whole, only rows and the result where it is read at a reduced size).
namespace DecoderBackends {
using BeforeDecode = std::function<bool(std::optional<QSize> storedSize, qint64 peakBytes)>;
// The peak of a decode whose size the file does not tell up front.
inline constexpr qint64 unknownPeakBytes = -1;
// An owned ARGB32-premultiplied copy of `view` (a decoder's own buffer), scaled down to fit
// `bounds` when it is larger, without a converted copy of the whole of `view` on the way.
QImage fittedCopy(const QImage& view, QSize bounds);
// What a decode of a picture of `stored` pixels at `bytesPerPixel`, fitted within `bounds`
// afterwards, holds at its peak.
qint64 wholeDecodeBytes(QSize stored, int bytesPerPixel, QSize bounds);
// False when a file in one of the formats Qt would read in part (JPEG, GIF, BMP) stops
// before the end of its image. True for every other format.
bool looksComplete(const QString& path, const QByteArray& format);
} // namespace DecoderBackends

namespace QtImageReading {
std::optional<QImage> decodeScaled(const QString& path, QSize bounds,
                                   const DecoderBackends::BeforeDecode& beforeDecode);
std::optional<QSize> storedPixelSize(const QString& path);
} // namespace QtImageReading

// PNG files straight through libpng, row by row, for the reader of Qt's formats: Qt's own
// reader expands grey, palette and alpha pictures whole before it scales them.
namespace PngImageReading {
// False for an interlaced file, whose rows come in seven passes over the whole picture: it
// is left to Qt's reader.
bool readsRowByRow(const QString& path);
// The memory a row-by-row decode of `stored` to `target` holds.
qint64 decodeBytes(QSize stored, QSize target);
// The stored picture (no orientation applied) at exactly `target`, ARGB32 premultiplied.
std::optional<QImage> decodeStored(const QString& path, QSize target);
} // namespace PngImageReading

// JPEG files straight through libjpeg, for the reader of Qt's formats.
namespace JpegImageReading {
struct Decode {
    bool handled = false; // false: a kind of JPEG left to Qt's reader (CMYK)
    std::optional<QImage> image;
};
// The stored picture (no orientation applied) at exactly `target`, ARGB32 premultiplied.
Decode decodeStored(const QString& path, QSize target);
// The memory a decode of `stored` to `target` holds: libjpeg reads at the smallest eighth
// that covers the target.
qint64 decodeBytes(QSize stored, QSize target);
} // namespace JpegImageReading

namespace HeifImageReading {
std::optional<QImage> decodeScaled(const QString& path, QSize bounds,
                                   const DecoderBackends::BeforeDecode& beforeDecode);
std::optional<QSize> storedPixelSize(const QString& path);
std::optional<QByteArray> exifBlock(const QString& path);
} // namespace HeifImageReading

namespace RawImageReading {
std::optional<QImage> decodeScaled(const QString& path, QSize bounds,
                                   const DecoderBackends::BeforeDecode& beforeDecode);
std::optional<QSize> storedPixelSize(const QString& path);
} // namespace RawImageReading
