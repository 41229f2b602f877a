// Walks a generated tree of 100,000 files with the folder walk and with `find DIR -type f`
// in the same run, and prints files per second for both and their ratio (goal: the walk
// takes at most 1.5 times as long as find).
#include "services/folders/FolderScanService.h"

#include "BenchSize.h"
#include "BenchTiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// With 8 files in a folder, the small run still uses each of the eight extensions once.
const int folders = benchSize(100, 2), subfolders = benchSize(10, 2), filesPerFolder = benchSize(100, 8); // 100,000 files

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Deletes the generated tree when main returns.
    QTemporaryDir dir;
    const char* extensions[] = {".jpg", ".JPG", ".heic", ".png", ".txt", ".mov", ".dng", ".xmp"};
    int created = 0;
    int images = 0;
    for (int f = 0; f < folders; ++f) {
        for (int s = 0; s < subfolders; ++s) {
            const QString folder = dir.path() + QStringLiteral("/%1/%2").arg(f).arg(s);
            QDir().mkpath(folder);
            for (int i = 0; i < filesPerFolder; ++i) {
                const QByteArray path = QFile::encodeName(folder + QStringLiteral("/IMG_%1").arg(i)) + extensions[i % 8];
                // Creates an empty file, as only names and types matter to the two walks. Files
                // that cannot be created are left out of both expected counts.
                const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
                if (fd >= 0) {
                    ::close(fd);
                    ++created;
                    // The + 1 skips the dot and the lower-casing makes ".JPG" count as "jpg". The
                    // sum is what the folder walk must list.
                    images += FolderScanService::imageExtensions().contains(QString::fromLatin1(extensions[i % 8] + 1).toLower());
                }
            }
        }
    }
    // The second term adds the upper level: 100 × 10 + 100 = 1100 folders.
    std::printf("tree: %d files in %d folders\n", created, folders * subfolders + folders);

    const FolderScanService service;
    qsizetype listed = 0;
    qint64 foundByFind = 0;
    double walkBest = 1e9, findBest = 1e9;
    for (int round = 0; round < 5; ++round) {
        // The best of five rounds is kept, which drops rounds slowed by other work or a cold file
        // cache. Alternating the two walks exposes both to similar conditions.
        walkBest = std::min(walkBest, secondsOf([&] { listed = service.findImageFiles(dir.path()).size(); }));
        // Includes starting the process and reading its output. The wait has no time limit, and
        // find prints one line per file, so newlines give the count.
        findBest = std::min(findBest, secondsOf([&] {
            QProcess find;
            find.start(QStringLiteral("find"), {dir.path(), QStringLiteral("-type"), QStringLiteral("f")});
            find.waitForFinished(-1);
            foundByFind = find.readAllStandardOutput().count('\n');
        }));
    }
    // The rate uses all created files, not only the listed images, because the walk has to pass
    // over the others too; this keeps it comparable with find.
    std::printf("folder walk: %lld image files listed, %.0f files/s (%.1f ms)\n", qint64(listed), created / walkBest,
                walkBest * 1000);
    std::printf("find -type f: %lld files, %.0f files/s (%.1f ms)\n", foundByFind, created / findBest, findBest * 1000);
    std::printf("walk time / find time: %.2f (goal: at most 1.5)\n", walkBest / findBest);
    // The exit status reflects only whether both counts are right; missing the time goal does not
    // fail the run.
    return listed == images && foundByFind == created ? 0 : 1;
}
