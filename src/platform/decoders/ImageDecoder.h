#pragma once

#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// Reads image files of every kind the folder walk lists, straight to the size they are
// needed at. JPEG goes through libjpeg (CMYK ones through Qt's reader), PNG, TIFF, WebP, GIF
// and BMP through Qt's readers, HEIC, HEIF and AVIF through libheif, camera RAW files through
// LibRaw.
//
// Every function is free of shared state and may run on any thread. A file that is missing,
// empty, truncated, not what its name says, not a regular file (a FIFO would block the
// reader) or larger than the pixel limit gives nothing, never a crash or an exception.
namespace ImageDecoder {

// The lower-case extensions of the files these readers take: the image files of the folder
// walk and the photo library.
const QSet<QString>& imageExtensions();

// Deliberately above Qt's default so 100-megapixel photos, even at 16 bits a channel, load.
inline constexpr int allocationLimitMegabytes = 1024;
// The same budget in pixels of four bytes, for the readers that have no limit of their own.
inline constexpr qint64 maximumPixelCount = qint64(allocationLimitMegabytes) * 1024 * 1024 / 4;

// The file's first image, upright (its stored orientation applied) and scaled down so that it
// fits within `bounds` with its aspect ratio kept; never scaled up. Where the format allows
// it the reader decodes at a reduced size instead of decoding everything and scaling after.
// The result is ARGB32 premultiplied. Nothing when either side of `bounds` is below 1.
//
// `beforeDecode`, when given, runs once the file's stored size is read (nothing when the
// format cannot tell it up front) and before any pixels are decoded; the decode goes on only
// when it answers true. A caller learns the size there without opening the file a second
// time, which for a large HEIC file costs as much as reading all of it.
//
// Every decode then takes the memory it will hold at its peak from the process-wide
// DecodeByteBudget, waiting there while other decodes hold it: a format decoded whole before
// it is scaled counts its full size, one read at a reduced size or row by row only that. So
// any number of callers on any threads decode a folder of huge pictures within the budget
// plus one picture. `abandoned`, when given, is asked while the decode waits; once it
// answers true the decode gives up without decoding (DecodeByteBudget::wakeAll() makes the
// waiters ask again).
using BeforeDecode = std::function<bool(std::optional<QSize> storedSize)>;
std::optional<QImage> decodeScaled(const QString& path, QSize bounds, const BeforeDecode& beforeDecode = {},
                                   const std::function<bool()>& abandoned = {});

// The dimensions as stored in the file, before any orientation is applied.
std::optional<QSize> storedPixelSize(const QString& path);

// The EXIF block (from its TIFF header on) of a HEIC, HEIF or AVIF file, read through
// libheif, which copes with every layout it can decode. Nothing for other files.
std::optional<QByteArray> heifExifBlock(const QString& path);

// The largest size with `source`'s aspect ratio that fits within `bounds`, never larger than
// `source`, each side at least 1 pixel.
QSize fitWithin(QSize source, QSize bounds);

} // namespace ImageDecoder
