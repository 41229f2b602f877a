/*
 * Puts a directory-backed photo library under the test's own folder, so that scans list real
 * files. Tests write images below the root first and start the engine afterwards.
 */
#pragma once

#include "ScanFixture.h"

#include "platform/photos/DirectoryPhotoLibrary.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

// The photo library as files, in a folder of the test's own.
class LibraryFolderFixture : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        // Tests name a photo by its path below this root: "2019/a.png" has the identifier
        // "photos:2019/a.png".
        libraryRoot = dir.filePath("Photos Library.photoslibrary");
        ASSERT_TRUE(QDir().mkpath(libraryRoot));
        settings->setBool("Trelvane.photosLibraryEnabled", true);
        photoLibrary = std::make_shared<PhotoLibraryService>(
            std::make_shared<DirectoryPhotoLibrary>(libraryRoot, dir.filePath("library-dates.bin")));
    }

    static QByteArray pngBytes(const QImage& image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    static void setModified(const QString& path, qint64 unixSeconds)
    {
        // The first entry is the access time, the second the modification time; zero nanoseconds
        // let tests compare whole seconds exactly.
        const timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
        // A failed assertion returns from this helper only, not from the calling test.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    QString libraryRoot;
};

