#pragma once

#include "platform/ImageFixtures.h"
#include "services/images/ImageCache.h"
#include "services/images/ImageLoadLimiter.h"
#include "services/records/PhotoIdentifier.h"
#include "ui/ScreenEnvironmentFixture.h"

#include <QApplication>
#include <QTest>
#include <QList>

#include <optional>
#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Photos on disk and in the fake library, and the environment the viewer is built with.
class ViewerFixture : public ScreenEnvironmentFixture {
protected:
    void SetUp() override
    {
        ScreenEnvironmentFixture::SetUp();
        // Pictures of an earlier test's photos would be served without asking the library.
        ImageCache::shared().removeAllObjects();
    }

    void TearDown() override
    {
        // Loads a test left held are let go and allowed to end: a load still waiting when the
        // program ends is never freed, and meanwhile it keeps a slot of the shared limiter.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                while (photoLibrary->releaseOldestHeld()) {
                }
                const ImageLoadLimiter& limiter = ImageLoadLimiter::shared();
                return limiter.available() == ImageLoadLimiter::defaultSlots && limiter.waiting() == 0;
            },
            5000));
        // Widgets made by a test go before the engine and the library they point at.
        QApplication::closeAllWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ScreenEnvironmentFixture::TearDown();
    }

    // A small JPEG under the test's folder; returns its identifier.
    QString photoFile(const QString& relativePath, QSize size = {64, 48})
    {
        const QString path = makeFile(relativePath);
        QString error;
        EXPECT_TRUE(ImageFixtures::write(path, ImageFixtures::pattern(size), &error)) << error.toStdString();
        return fileId(path);
    }

    // Identifiers of `count` JPEG files named 1.jpg, 2.jpg, ...
    QStringList photoFiles(int count)
    {
        QStringList identifiers;
        for (int i = 1; i <= count; ++i)
            identifiers << photoFile(QStringLiteral("photos/%1.jpg").arg(i), {8, 8});
        return identifiers;
    }

    // Keyboard shortcuts only reach the active window.
    static void activate(QWidget* window)
    {
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }

    const ScreenEnvironment& env()
    {
        if (!m_environment)
            m_environment.emplace(environment());
        return *m_environment;
    }

private:
    std::optional<ScreenEnvironment> m_environment;
};
