#pragma once

#include <QString>
#include <QStringView>

// Every photo is named by one string: "photos:" + the library item's local identifier, or
// "file:" + the absolute path exactly as the folder walk returned it. Identifiers compare
// as whole strings, case-sensitive, never normalised.
namespace PhotoIdentifier {

inline constexpr QStringView photosPrefix = u"photos:";
inline constexpr QStringView filePrefix = u"file:";
// The source label of every library item; folder sources use their folder name.
inline constexpr QStringView photosLibrarySourceLabel = u"Apple Photos Library";
// How the window names the library: the stored label above keeps existing data working.
inline constexpr QStringView photosLibraryDisplayName = u"Photos Library";

enum class Kind { Photos, File, None };

// "photos:" is tested first, then "file:"; anything else names no photo.
inline Kind kind(QStringView identifier)
{
    if (identifier.startsWith(photosPrefix))
        return Kind::Photos;
    if (identifier.startsWith(filePrefix))
        return Kind::File;
    return Kind::None;
}

// The local identifier or the path after the prefix, unchanged; empty for Kind::None.
inline QString rest(QStringView identifier)
{
    switch (kind(identifier)) {
    case Kind::Photos:
        return identifier.mid(photosPrefix.size()).toString();
    case Kind::File:
        return identifier.mid(filePrefix.size()).toString();
    case Kind::None:
        break;
    }
    return {};
}

inline QString forLibraryItem(const QString& localIdentifier) { return photosPrefix.toString() + localIdentifier; }
inline QString forFile(const QString& absolutePath) { return filePrefix.toString() + absolutePath; }

// A source label as the window shows it; folder names are shown as they are.
inline QString displayedSourceLabel(const QString& label)
{
    return label == photosLibrarySourceLabel ? photosLibraryDisplayName.toString() : label;
}

} // namespace PhotoIdentifier
