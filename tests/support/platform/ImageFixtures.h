#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// Image files made by the tests themselves, in every format something on this machine can
// write. The pattern has a red block in its stored top-left corner on a blue ground with a
// green bottom-right corner, so a decoder's orientation and scaling are visible in pixels.
namespace ImageFixtures {

inline const QColor patternRed{230, 30, 30};
inline const QColor patternBlue{30, 40, 220};
inline const QColor patternGreen{30, 200, 40};

QImage pattern(QSize size);

// By extension: Qt's writers (jpg, jpeg, png, tif, tiff, bmp, webp), a hand-made GIF, libheif
// for heic, heif (HEVC) and avif (AV1), a hand-made linear DNG for every RAW extension.
// Returns false, with the reason in `error`, when the format cannot be written here.
bool write(const QString& path, const QImage& image, QString* error = nullptr);

// Stores an EXIF orientation (1-8) in a JPEG, TIFF, PNG or WebP file.
bool setExifOrientation(const QString& path, int orientation);
// Stores an EXIF capture date ("YYYY:MM:DD HH:MM:SS") as DateTimeOriginal.
bool setExifCaptureDate(const QString& path, const QString& exifDateTime);

// HEIF written with a rotation box so that it shows turned as EXIF orientation would, and
// with an EXIF block holding the capture date when one is given.
bool writeHeif(const QString& path, const QImage& image, bool av1, int exifOrientation, QString* error = nullptr,
               const QString& exifCaptureDate = {});
// A little-endian linear DNG with 16-bit samples and the given TIFF orientation.
bool writeDng(const QString& path, const QImage& image, int orientation);
bool writeGif(const QString& path, const QImage& image);

// Close enough for lossy formats and colour-managed RAW output.
bool near(QColor actual, QColor expected, int tolerance = 60);

} // namespace ImageFixtures
