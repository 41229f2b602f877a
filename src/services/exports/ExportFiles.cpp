#include "services/exports/ExportFiles.h"

#include "platform/async/WorkerPools.h"
#include "services/photos/PhotoLibraryService.h"
#include "services/records/PhotoIdentifier.h"
#include "services/storage/WriteAll.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExportFiles {

namespace {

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
    QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        return QStringLiteral("Export");
    trimmed.replace(QLatin1Char('/'), QLatin1Char('-'));
    trimmed.replace(QChar(0), QLatin1Char('-'));
    return trimmed;
}

bool copyContents(int from, int to)
{
    static constexpr std::size_t chunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[chunk]);
    for (;;) {
        const ssize_t got = ::read(from, buffer.get(), chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!writeAll(to, buffer.get(), got))
            return false;
    }
}

} // namespace

QString makeExportFolder(const QString& name, const QString& parentFolder)
{
    return makeExportFolder(name, parentFolder, QDateTime::currentDateTime(), QLocale::system());
}

QString makeExportFolder(const QString& name, const QString& parentFolder, const QDateTime& now,
                         const QLocale& locale)
{
    // A locale's month names could in principle hold a "/"; the date is cleaned as well.
    QString dateText = locale.toString(now.date(), QStringLiteral("MMM d, yyyy"));
    dateText.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString stem = folderBaseName(name) + QStringLiteral(" - ") + dateText;
    const QDir parent(parentFolder);
    QString candidate = parent.filePath(stem);
    for (int n = 2; somethingExistsAt(candidate); ++n)
        candidate = parent.filePath(stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')'));
    QDir().mkpath(candidate);
    return candidate;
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

bool copyFileExclusively(const QString& source, const QString& destination)
{
    const QByteArray sourcePath = QFile::encodeName(source);
    const QByteArray destinationPath = QFile::encodeName(destination);
    const int from = ::open(sourcePath.constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    struct stat info;
    if (::fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(from);
        return false;
    }
    // O_EXCL: two copies racing for one free name must not replace each other's file.
    const int to = ::open(destinationPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777);
    if (to < 0) {
        ::close(from);
        return false;
    }
    bool copied = copyContents(from, to);
    if (copied) {
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(to, times); // keeping the dates is a courtesy, not a condition
    }
    copied = (::close(to) == 0) && copied;
    ::close(from);
    if (!copied)
        ::unlink(destinationPath.constData()); // never leave a partial copy that looks whole
    return copied;
}

QCoro::Task<bool> exportOne(QString photoIdentifier, QString folder, PhotoLibraryService library)
{
    // Awaited tasks and futures are held in locals: a temporary inside a co_await expression
    // is not reliably kept alive across the suspension by every compiler in use.
    const PhotoIdentifier::Kind kind = PhotoIdentifier::kind(photoIdentifier);
    if (kind == PhotoIdentifier::Kind::Photos) {
        const std::optional<PhotoAsset> asset = library.asset(PhotoIdentifier::rest(photoIdentifier));
        if (!asset)
            co_return false;
        auto exporting = library.exportOriginal(*asset, folder);
        const std::optional<QString> written = co_await exporting;
        co_return written.has_value();
    }
    if (kind == PhotoIdentifier::Kind::File) {
        const QString source = PhotoIdentifier::rest(photoIdentifier);
        const QString destination = uniqueDestinationURL(QFileInfo(source).fileName(), folder);
        QFuture<bool> copying = QtConcurrent::run(&copyPool(), [source, destination] {
            return copyFileExclusively(source, destination);
        });
        const bool copied = co_await copying;
        co_return copied;
    }
    co_return false;
}

} // namespace ExportFiles
