// Writes a black-and-white copy of every image in one folder into another, for the grouping
// benchmark (bench/scan_grouping): faces must be found without colour too.
//
//   scan_grey_copies <from folder> <to folder>
#include <QDir>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <from folder> <to folder>\n", argv[0]);
        return 2;
    }
    const QDir from(QString::fromLocal8Bit(argv[1]));
    const QDir to(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(to.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[2]);
        return 1;
    }
    int written = 0;
    for (const QString& name : from.entryList(QDir::Files, QDir::Name)) {
        QImageReader reader(from.filePath(name));
        reader.setAutoTransform(true);
        const QImage grey = reader.read().convertToFormat(QImage::Format_Grayscale8);
        if (grey.isNull() || !grey.save(to.filePath(name), nullptr, 95)) {
            std::fprintf(stderr, "cannot convert %s\n", qPrintable(name));
            return 1;
        }
        ++written;
    }
    std::printf("%d\n", written);
    return 0;
}
