// Lists a 20,000-asset directory photo library newest first, once to fill the capture-date
// index and then with the index warm (goal: under 1 second), and prints the times.
#include "platform/photos/DirectoryPhotoLibrary.h"

#include <QBuffer>
#include "BenchSize.h"
#include "BenchTiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const int assetCount = benchSize(20'000, 20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.filePath("Photos Library.photoslibrary");
    QImage tiny(16, 16, QImage::Format_RGB32);
    tiny.fill(Qt::darkGreen);
    // The picture is encoded once and the same bytes go into each file, so the assets differ only
    // in path and file time.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, "JPEG");
    for (int i = 0; i < assetCount; ++i) {
        // Folders hold 500 photos each: photo 1234 goes into folder 2, and 20,000 photos fill
        // folders 0 to 39.
        const QString folder = root + QStringLiteral("/%1").arg(i / 500);
        if (i % 500 == 0)
            QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            return 1;
        // Closed before the times are set, because a later flush of buffered bytes would move the
        // modification time again.
        file.close();
        // Access and modification time, one second later for each photo, so no two tie and the
        // last one written is the newest.
        const timespec times[2] = {{1'600'000'000 + i, 0}, {1'600'000'000 + i, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    }
    // Kept outside the library folder and not there yet, which makes the first listing the cold
    // one.
    const QString index = dir.filePath("index.bin");

    qsizetype listed = 0;
    const double cold = secondsOf([&] { listed = DirectoryPhotoLibrary(root, index).fetchAllImageAssets().size(); });
    std::printf("cold listing (reads every file's EXIF, writes the index): %lld assets in %.0f ms\n", qint64(listed),
                cold * 1000);
    double warmBest = 1e9;
    PhotoAsset newest;
    for (int round = 0; round < 5; ++round) {
        warmBest = std::min(warmBest, secondsOf([&] {
            // Each round makes a new library object, so what it reuses comes from the index file.
            const QList<PhotoAsset> assets = DirectoryPhotoLibrary(root, index).fetchAllImageAssets();
            listed = assets.size();
            // value(0) gives a default asset if the list is empty, and the check at the end then
            // fails.
            newest = assets.value(0);
        }));
    }
    std::printf("warm listing (index read from disk): %lld assets in %.0f ms (goal: under 1000 ms)\n", qint64(listed),
                warmBest * 1000);
    std::printf("newest first: %s\n", qPrintable(newest.localIdentifier));
    // Success depends on the last round's count and newest asset (IMG_19999.jpg in a full run),
    // not on the times.
    return listed == assetCount && newest.localIdentifier.endsWith(QStringLiteral("/IMG_%1.jpg").arg(assetCount - 1)) ? 0 : 1;
}
