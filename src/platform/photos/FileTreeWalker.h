#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

// A fast walk of a folder tree straight over the directory listings, for the folder walk and
// the photo library. Hidden entries (a leading full stop) are never visited. Links to folders
// are never followed, so a link cannot make the walk loop or leave the tree; only regular
// files are reported (optionally links to them too), never FIFOs or devices, which would
// block a reader. Unreadable folders are passed over. Entries whose names are not valid UTF-8
// (old cameras, network shares) are never entered or reported as files: a path held as text
// could not name them again.
namespace FileTreeWalker {

struct Callbacks {
    // Asked for each folder below the root with its own name; false leaves it unvisited.
    std::function<bool(QByteArrayView name)> enterFolder;
    // Each file: the folder's absolute path with a trailing "/", the file's name, and an open
    // descriptor of the folder for fstatat().
    std::function<void(const QString& folderPrefix, QByteArrayView name, int folderFd)> file;
    // Each file or folder (as `isFolder` says) left out because its name is not valid UTF-8.
    std::function<void(const QString& folderPrefix, QByteArrayView name, bool isFolder)> unreadableName;
};

// Walks `root` (which may itself be a link to a folder) depth first. Returns false when the
// root cannot be opened as a folder.
bool walk(const QString& root, bool includeLinksToFiles, const Callbacks& callbacks);

// The lower-cased text after the last full stop of a name, unless that stop is its first
// character; empty when there is none.
QString lowerExtension(QByteArrayView name);

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isValidUtf8(QByteArrayView bytes);

// The one log line for a skipped name, with its bytes escaped so the log stays readable.
void logUnreadableName(const QString& folderPrefix, QByteArrayView name);

} // namespace FileTreeWalker
