#pragma once

#include "platform/ImageFixtures.h"
#include "ui/ScreenEnvironmentFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// People on real image files in folder "p", over the screens' environment.
class PeopleFixture : public ScreenEnvironmentFixture {
protected:
    // Adds a person with `photos` photos of their own (files made on disk) to `data`: the
    // test pattern, or one colour when `fill` is given.
    PersonRecord addPersonWithPhotos(LibraryScanData& data, const QString& name, int photos, QColor fill = {})
    {
        QImage picture = ImageFixtures::pattern(QSize(40, 30));
        if (fill.isValid())
            picture.fill(fill);
        PersonRecord person;
        for (int i = 0; i < photos; ++i) {
            const QString path = dir.filePath(QStringLiteral("p/%1-%2.jpg").arg(data.persons.size()).arg(i));
            QDir().mkpath(QFileInfo(path).path());
            EXPECT_TRUE(ImageFixtures::write(path, picture));
            addPhoto(data, fileId(path), QStringLiteral("p"));
            if (i == 0)
                person = addPerson(data, name, fileId(path));
            addFace(data, person, fileId(path));
        }
        return person;
    }

    FullLibraryScanViewModel& startWith(const LibraryScanData& data)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("p")));
        storeSources({folderSource(dir.filePath(QStringLiteral("p")))});
        storeScanData(data);
        return start(collaborators());
    }
};
