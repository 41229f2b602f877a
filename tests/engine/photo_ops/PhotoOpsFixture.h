#pragma once

#include "engine/EngineFixture.h"
#include "platform/FakeDesktopIntegration.h"
#include "services/FakePhotoLibrary.h"
#include "services/photos/PhotoLibraryService.h"

#include <QTest>

#include <functional>

// An engine that also has a photo library and a desktop: the library is a fake, installed
// process-wide as well, since exports make a gateway of their own; the Trash is a folder in
// the test's temporary home.
class PhotoOpsFixture : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        library = std::make_shared<FakePhotoLibrary>();
        PhotoLibrary::installShared(library);
        desktop = std::make_shared<FakeDesktopIntegration>();
    }

    void TearDown() override
    {
        EngineFixture::TearDown();
        PhotoLibrary::installShared(nullptr);
    }

    FullLibraryScanViewModel& startWithServices()
    {
        FullLibraryScanViewModel::Collaborators withServices = collaborators();
        withServices.photoLibrary = std::make_shared<PhotoLibraryService>(library);
        withServices.desktop = desktop;
        return start(withServices);
    }

    // A file with a few bytes, so copies and sizes can be told apart from empty files.
    QString makeFileWith(const QString& relativePath, const QByteArray& bytes) const
    {
        const QString path = makeFile(relativePath);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static bool waitUntil(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 5000);
    }

    std::shared_ptr<FakePhotoLibrary> library;
    std::shared_ptr<FakeDesktopIntegration> desktop;
};
