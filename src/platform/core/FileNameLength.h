#pragma once

#include <QString>

// File names on Linux are limited in bytes, not in characters.
namespace FileNameLength {

// NAME_MAX of every local file system in use: the most bytes one path component may have.
inline constexpr qsizetype maxBytes = 255;

// The longest start of `text` whose UTF-8 form fits in `bytes`, cut between whole characters
// (a letter keeps its accents, an emoji its parts).
QString fitted(const QString& text, qsizetype bytes);

} // namespace FileNameLength
