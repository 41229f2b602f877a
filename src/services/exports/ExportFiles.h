#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <memory>

class FileSystemCalls;
class PhotoLibraryService;

// Copies of photos into a folder the user chose. Nothing here opens any access of its own:
// the caller holds access to the destination and to the folders the files come from.
// A file in the user's folder is never overwritten.
namespace ExportFiles {

// What became of one photo of an export.
enum class CopyOutcome { copied, originalMissing, diskFull, destinationReadOnly, failed };

// The folder an export copies into, or why it could not be made.
struct ExportFolder {
    QString path;    // the folder made, or the one that was to be made
    QString problem; // empty when it was made; else why not, in plain words
};

// Creates "<name> - <MMM d, yyyy>" in the parent (and the parent where it is missing), or the
// first free "… (n)" from n = 2. The name is trimmed ("Export" when nothing is left); as it
// comes from a person's name, "/" and NUL become "-", other control characters and leading
// dots go, so the folder always lies inside the parent and is never hidden. A long name is shortened, by whole
// characters, so the folder's name with its date and number fits the file system.
ExportFolder makeExportFolder(const QString& name, const QString& parentFolder);
ExportFolder makeExportFolder(const QString& name, const QString& parentFolder, const QDateTime& now,
                              const QLocale& locale, FileSystemCalls* fileSystem = nullptr);

// Removes a folder makeExportFolder made once nothing was copied into it, so a failed export
// leaves nothing behind; a folder with anything in it stays. Whether it went.
bool removeIfEmpty(const QString& exportFolder);

// A path in the folder at which nothing exists yet: the name itself, else "base (n).ext"
// (or "base (n)" without an extension) from n = 2. Only checked, not reserved.
QString uniqueDestinationURL(const QString& fileName, const QString& folder);

// Copies one photo, named by its photo identifier, into the folder: a library item's
// original through the library, a file under a free name on a worker thread. An identifier
// with neither prefix fails. The file copy creates its destination exclusively and removes a
// partly written file.
QCoro::Task<CopyOutcome> exportOne(QString photoIdentifier, QString folder, PhotoLibraryService library,
                                   std::shared_ptr<FileSystemCalls> fileSystem = nullptr);

// The copy exportOne makes of a file, on the calling thread: fails instead of replacing
// anything at the destination.
CopyOutcome copyFileExclusively(const QString& source, const QString& destination, FileSystemCalls& fileSystem);
CopyOutcome copyFileExclusively(const QString& source, const QString& destination);

// Why copies failed, each kind once in the order given: "the disk is full; an original is no
// longer there". Empty when none says more than that it failed.
QString failureReasons(const QList<CopyOutcome>& failures);

} // namespace ExportFiles
