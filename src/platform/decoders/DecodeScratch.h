#pragma once

#include <QImage>
#include <QSize>

// Pixel memory for pictures that live for milliseconds: a 24-megapixel JPEG decodes at a
// reduced size to a 13-megabyte picture that is scaled again at once and dropped. Fresh
// memory costs a page fault for every 4 KB (about 8 us each on a virtual machine, a sixth of
// such a decode), so a few freed buffers are kept for the next decode instead of being
// returned to the system.
namespace DecodeScratch {

// Buffers below this size come from the allocator's own pools, which keep their pages anyway.
inline constexpr qsizetype smallestKeptBytes = 1024 * 1024;
// At most this much freed memory is kept; the buffers freed longest ago go first.
inline constexpr qsizetype keptBytesLimit = 32 * 1024 * 1024;

// A new image of `size` and `format` whose pixels are uninitialised; from a kept buffer when
// one fits. Its buffer is kept again once the last copy of the image is gone. Null when
// memory runs out.
QImage image(QSize size, QImage::Format format);

// The bytes of the freed buffers now kept.
qsizetype keptBytes();

} // namespace DecodeScratch
