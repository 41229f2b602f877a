// One main for every test executable: Qt's offscreen platform, and a throw-away HOME and
// XDG folders so no test can touch the real desktop or the user's data.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#ifdef TRELVANE_TEST_X_SERVER
#include "e2e/XvfbServer.h"
#endif

#ifdef TRELVANE_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + "/trelvane-test-XXXXXX");
    if (!home.isValid()) {
        fprintf(stderr, "cannot create a temporary HOME\n");
        return 2;
    }
    const QString root = home.path();
    for (const char* sub : {"config", "data", "cache", "runtime", "Pictures"})
        QDir(root).mkpath(sub);
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("TRELVANE_PHOTO_LIBRARY");
#ifdef TRELVANE_TEST_X_SERVER
    // Declared before the application, so the server outlives the application's connection.
    XvfbServer xServer;
    if (!xServer.isRunning()) {
        fprintf(stderr, "cannot run the window on a private X server: %s\n", qPrintable(xServer.error()));
        return 1;
    }
    qputenv("DISPLAY", xServer.display().toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // No desktop's platform theme or session: Qt's own dialogs, the test's own display.
    for (const char* name : {"WAYLAND_DISPLAY", "XAUTHORITY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
                             "DESKTOP_SESSION", "QT_QPA_PLATFORMTHEME"})
        qunsetenv(name);
    // The whole window's texts (month names, dates) read the same on every machine.
    qputenv("LC_ALL", "C.UTF-8");
#endif

    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName("Trelvane");
    TestApplication::setApplicationName("Trelvane");
    return RUN_ALL_TESTS();
}
