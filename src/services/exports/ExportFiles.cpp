#include "services/exports/ExportFiles.h"

#include "platform/async/WorkerPools.h"
#include "services/photos/PhotoLibraryService.h"
#include "services/records/PhotoIdentifier.h"
#include "platform/core/FileNameLength.h"
#include "platform/core/FileSystemCalls.h"
#include "platform/core/TextCut.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcExports, "trelvane.exports")

namespace ExportFiles {

namespace {

// Numbers tried for one day's export folder before the export gives up.
constexpr int maxFolderNumber = 10000;

// Exports copy one file at a time.
QThreadPool& copyPool()
{
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("export"), 1);
    return *pool;
}

// Anything at the path counts, a dangling symbolic link included.
bool somethingExistsAt(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QString folderBaseName(const QString& name)
{
    QString base = name;
    base.replace(QLatin1Char('/'), QLatin1Char('-'));
    base.replace(QChar(0), QLatin1Char('-'));
    // A newline, tab or escape has no place in a file name, where no one sees it, nor an
    // invisible format character (a direction mark, a zero-width space), which would make
    // two names that look the same. The joiners that shape scripts and emoji sequences, and
    // the tags of subdivision flags, change what is drawn and stay.
    const auto shapesWhatIsSeen = [](char32_t c) {
        return c == 0x200C || c == 0x200D || (c >= 0xE0020 && c <= 0xE007F);
    };
    QString kept;
    kept.reserve(base.size());
    for (const char32_t c : base.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category != QChar::Other_Control && (category != QChar::Other_Format || shapesWhatIsSeen(c)))
            kept.append(QString::fromUcs4(&c, 1));
    }
    base = kept;
    // A leading dot would hide the folder, and "." or ".." would leave the parent.
    base = base.trimmed();
    while (base.startsWith(u'.'))
        base = base.mid(1).trimmed();
    return base.isEmpty() ? QStringLiteral("Export") : base;
}

QString quoted(const QString& text)
{
    return u'"' + oneLine(text) + u'"';
}

QString folderProblem(int error, const QString& folderName, const QString& parentFolder)
{
    const QString parentName = quoted(QFileInfo(parentFolder).fileName().isEmpty() ? parentFolder
                                                                                   : QFileInfo(parentFolder).fileName());
    const QString cannotMake = QStringLiteral("The export folder ") + quoted(folderName) + QStringLiteral(" couldn't be made");
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return cannotMake + QStringLiteral(": ") + parentName + QStringLiteral(" is read-only.");
    case ENOSPC:
    case EDQUOT:
        return cannotMake + QStringLiteral(": the disk is full.");
    case ENOTDIR:
        return cannotMake + QStringLiteral(": ") + parentName + QStringLiteral(" is not a folder.");
    case ENOENT:
        return cannotMake + QStringLiteral(": ") + parentName + QStringLiteral(" is no longer there.");
    default:
        return cannotMake + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)) + u'.';
    }
}

CopyOutcome writeProblem(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return CopyOutcome::diskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return CopyOutcome::destinationReadOnly;
    default:
        return CopyOutcome::failed;
    }
}

// Why the library could not write an original into the folder, as far as the folder tells.
CopyOutcome libraryWriteProblem(const QString& folder, std::optional<qint64> size)
{
    struct statvfs drive {};
    if (::statvfs(QFile::encodeName(folder).constData(), &drive) != 0)
        return CopyOutcome::failed;
    if (drive.f_flag & ST_RDONLY)
        return CopyOutcome::destinationReadOnly;
    if (size && qint64(drive.f_bavail) * qint64(drive.f_frsize) < *size)
        return CopyOutcome::diskFull;
    return CopyOutcome::failed;
}

int copyContents(int from, int to, FileSystemCalls& fileSystem)
{
    static constexpr std::size_t chunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[chunk]);
    for (;;) {
        const ssize_t got = ::read(from, buffer.get(), chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        if (const int error = fileSystem.writeAll(to, QByteArray::fromRawData(buffer.get(), got)))
            return error;
    }
}

} // namespace

ExportFolder makeExportFolder(const QString& name, const QString& parentFolder)
{
    return makeExportFolder(name, parentFolder, QDateTime::currentDateTime(), QLocale::system());
}

ExportFolder makeExportFolder(const QString& name, const QString& parentFolder, const QDateTime& now,
                              const QLocale& locale, FileSystemCalls* fileSystem)
{
    FileSystemCalls realFileSystem;
    FileSystemCalls& fs = fileSystem ? *fileSystem : realFileSystem;
    // A locale's month names could in principle hold a "/"; the date is cleaned as well.
    QString dateText = locale.toString(now.date(), QStringLiteral("MMM d, yyyy"));
    dateText.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString base = folderBaseName(name);
    const QDir parent(parentFolder);
    // The name gives way to the date and the number, so that every candidate fits.
    const auto candidateName = [&](int n) {
        const QString tail = QStringLiteral(" - ") + dateText
            + (n > 1 ? QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') : QString());
        return FileNameLength::fitted(base, FileNameLength::maxBytes - tail.toUtf8().size()) + tail;
    };
    ExportFolder folder;
    folder.path = parent.filePath(candidateName(1));
    if (const int error = fs.makePath(QFile::encodeName(QDir::cleanPath(parent.absolutePath())))) {
        folder.problem = folderProblem(error, candidateName(1), parentFolder);
        return folder;
    }
    for (int n = 1; n <= maxFolderNumber; ++n) {
        folder.path = parent.filePath(candidateName(n));
        if (somethingExistsAt(folder.path))
            continue;
        const int error = fs.makeDirectory(QFile::encodeName(folder.path), 0777);
        if (error == 0)
            return folder;
        // Taken a moment ago by someone else: the next number.
        if (error != EEXIST) {
            folder.problem = folderProblem(error, candidateName(n), parentFolder);
            return folder;
        }
    }
    folder.problem = QStringLiteral("Every export folder name for this day is taken in ") + quoted(parentFolder) + u'.';
    return folder;
}

bool removeIfEmpty(const QString& exportFolder)
{
    // rmdir removes nothing but an empty folder, also when something arrived a moment ago.
    if (::rmdir(QFile::encodeName(exportFolder).constData()) == 0)
        return true;
    const int error = errno;
    if (error != ENOTEMPTY && error != EEXIST) {
        qCWarning(lcExports) << "an empty export folder could not be removed:" << std::strerror(error);
        qCDebug(lcExports) << "the folder:" << exportFolder;
    }
    return false;
}

QString uniqueDestinationURL(const QString& fileName, const QString& folder)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(fileName);
    // A leading dot begins no extension: ".hidden" has none.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0;
    const QString base = hasExtension ? fileName.left(dot) : fileName;
    const QString extension = hasExtension ? fileName.mid(dot + 1) : QString();
    for (int n = 2; somethingExistsAt(candidate); ++n) {
        QString numbered = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        if (hasExtension)
            numbered += QLatin1Char('.') + extension;
        candidate = dir.filePath(numbered);
    }
    return candidate;
}

CopyOutcome copyFileExclusively(const QString& source, const QString& destination)
{
    FileSystemCalls fileSystem;
    return copyFileExclusively(source, destination, fileSystem);
}

CopyOutcome copyFileExclusively(const QString& source, const QString& destination, FileSystemCalls& fileSystem)
{
    const QByteArray sourcePath = QFile::encodeName(source);
    const QByteArray destinationPath = QFile::encodeName(destination);
    const int from = ::open(sourcePath.constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return errno == ENOENT ? CopyOutcome::originalMissing : CopyOutcome::failed;
    struct stat info;
    if (::fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(from);
        return CopyOutcome::failed;
    }
    // O_EXCL: two copies racing for one free name must not replace each other's file.
    int to = -1;
    if (const int error = fileSystem.createExclusive(destinationPath, to, info.st_mode & 0777)) {
        ::close(from);
        return writeProblem(error);
    }
    int error = copyContents(from, to, fileSystem);
    if (error == 0) {
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(to, times); // keeping the dates is a courtesy, not a condition
    }
    const int closed = fileSystem.close(to);
    if (error == 0)
        error = closed;
    ::close(from);
    if (error != 0)
        ::unlink(destinationPath.constData()); // never leave a partial copy that looks whole
    return error == 0 ? CopyOutcome::copied : writeProblem(error);
}

QCoro::Task<CopyOutcome> exportOne(QString photoIdentifier, QString folder, PhotoLibraryService library,
                                   std::shared_ptr<FileSystemCalls> fileSystem)
{
    // Awaited tasks and futures are held in locals: a temporary inside a co_await expression
    // is not reliably kept alive across the suspension by every compiler in use.
    const PhotoIdentifier::Kind kind = PhotoIdentifier::kind(photoIdentifier);
    if (kind == PhotoIdentifier::Kind::Photos) {
        const std::optional<PhotoAsset> asset = library.asset(PhotoIdentifier::rest(photoIdentifier));
        if (!asset)
            co_return CopyOutcome::originalMissing;
        auto exporting = library.exportOriginal(*asset, folder);
        const std::optional<QString> written = co_await exporting;
        if (written)
            co_return CopyOutcome::copied;
        co_return libraryWriteProblem(folder, asset->fileSize);
    }
    if (kind == PhotoIdentifier::Kind::File) {
        const QString source = PhotoIdentifier::rest(photoIdentifier);
        const QString destination = uniqueDestinationURL(QFileInfo(source).fileName(), folder);
        if (!fileSystem)
            fileSystem = std::make_shared<FileSystemCalls>();
        QFuture<CopyOutcome> copying = QtConcurrent::run(&copyPool(), [source, destination, fileSystem] {
            return copyFileExclusively(source, destination, *fileSystem);
        });
        const CopyOutcome copied = co_await copying;
        co_return copied;
    }
    co_return CopyOutcome::failed;
}

QString failureReasons(const QList<CopyOutcome>& failures)
{
    QStringList reasons;
    for (const CopyOutcome outcome : failures) {
        QString reason;
        switch (outcome) {
        case CopyOutcome::originalMissing:
            reason = QStringLiteral("an original is no longer there");
            break;
        case CopyOutcome::diskFull:
            reason = QStringLiteral("the disk is full");
            break;
        case CopyOutcome::destinationReadOnly:
            reason = QStringLiteral("the export folder is read-only");
            break;
        case CopyOutcome::copied:
        case CopyOutcome::failed:
            break;
        }
        if (!reason.isEmpty() && !reasons.contains(reason))
            reasons.append(reason);
    }
    return reasons.join(QStringLiteral("; "));
}

} // namespace ExportFiles
