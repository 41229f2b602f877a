#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// The readers behind ImageDecoder. Each takes a path already checked to be a regular,
// non-empty file and bounds of at least 1 x 1, and returns an upright image that fits them.
// Each asks `beforeDecode` (always callable) once it knows the stored size, before decoding.
namespace DecoderBackends {
using BeforeDecode = std::function<bool(std::optional<QSize> storedSize)>;
// An owned ARGB32-premultiplied copy of `view` (a decoder's own buffer), scaled down to fit
// `bounds` when it is larger.
QImage fittedCopy(const QImage& view, QSize bounds);
// False when a file in one of the formats Qt would read in part (JPEG, GIF, BMP) stops
// before the end of its image. True for every other format.
bool looksComplete(const QString& path, const QByteArray& format);
} // namespace DecoderBackends

namespace QtImageReading {
std::optional<QImage> decodeScaled(const QString& path, QSize bounds,
                                   const DecoderBackends::BeforeDecode& beforeDecode);
std::optional<QSize> storedPixelSize(const QString& path);
} // namespace QtImageReading

// JPEG files straight through libjpeg, for the reader of Qt's formats.
namespace JpegImageReading {
struct Decode {
    bool handled = false; // false: a kind of JPEG left to Qt's reader (CMYK)
    std::optional<QImage> image;
};
// The stored picture (no orientation applied) at exactly `target`, ARGB32 premultiplied.
Decode decodeStored(const QString& path, QSize target);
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
