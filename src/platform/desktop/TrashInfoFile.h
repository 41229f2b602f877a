#pragma once

#include <QByteArray>
#include <QDateTime>

class FileSystemCalls;

// The restore record a trashed file leaves in the Trash's "info" folder, which lets the file
// manager put the file back where it was.
namespace TrashInfoFile {

// "[Trash Info]" with Path (the original path, escaped as in a URL; relative to the drive's
// top directory for a drive's own Trash) and DeletionDate (local time, to the second).
QByteArray contents(const QByteArray& originalPath, const QDateTime& deletedAt);

// Creates the record at `path`, failing with EEXIST when the name is taken, and keeps it only
// when every byte reads back as written and reached the disk. 0, or why not (errno values;
// ENOSPC also when the record read back differs). Nothing is left behind on failure.
int write(FileSystemCalls& fileSystem, const QByteArray& path, const QByteArray& contents);

} // namespace TrashInfoFile
