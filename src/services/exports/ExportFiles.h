#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QLocale>
#include <QString>

class PhotoLibraryService;

// Copies of photos into a folder the user chose. Nothing here opens any access of its own:
// the caller holds access to the destination and to the folders the files come from.
// A file in the user's folder is never overwritten.
namespace ExportFiles {

// Creates "<name> - <MMM d, yyyy>" in the parent, or the first free "… (n)" from n = 2, and
// returns its path. The name is trimmed ("Export" when nothing is left); as it comes from a
// person's name, "/" and NUL become "-", and "." or ".." become "Export", so the folder
// always lies inside the parent. A folder that cannot be created is not reported: its path
// is returned all the same and every copy into it then fails.
QString makeExportFolder(const QString& name, const QString& parentFolder);
QString makeExportFolder(const QString& name, const QString& parentFolder, const QDateTime& now,
                         const QLocale& locale);

// A path in the folder at which nothing exists yet: the name itself, else "base (n).ext"
// (or "base (n)" without an extension) from n = 2. Only checked, not reserved.
QString uniqueDestinationURL(const QString& fileName, const QString& folder);

// Copies one photo, named by its photo identifier, into the folder: a library item's
// original through the library, a file under a free name on a worker thread. True when the
// photo was copied; false for anything else, an identifier with neither prefix included.
// The file copy creates its destination exclusively and removes a partly written file.
QCoro::Task<bool> exportOne(QString photoIdentifier, QString folder, PhotoLibraryService library);

// The copy exportOne makes of a file, on the calling thread: fails instead of replacing
// anything at the destination. Returns whether the copy is complete.
bool copyFileExclusively(const QString& source, const QString& destination);

} // namespace ExportFiles
