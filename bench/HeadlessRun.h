#pragma once

#include "platform/bookmarks/FolderBookmark.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "services/storage/ScanSourceStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// The frame of the headless tools that drive the engine over a data folder of their own.

// The program's arguments, its name first.
inline QStringList commandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Points the engine's data and settings folders into `data` and the photo library at an
// empty folder there, so nothing of the user's is read or touched. Call before anything
// reads the standard locations.
inline void useDataFolder(const QString& data)
{
    const QString emptyLibrary = data + QStringLiteral("/empty photo library");
    QDir().mkpath(emptyLibrary);
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_CONFIG_HOME", data.toUtf8());
    qputenv("TRELVANE_PHOTO_LIBRARY", emptyLibrary.toUtf8());
}

// Runs the event loop until `done` holds; false when the time ran out first.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Makes the application, runs `prepare` and then `work` on its event loop, and returns the
// exit status `work` gives.
inline int runOnEventLoop(int argc, char** argv, const std::function<void()>& prepare,
                          std::function<QCoro::Task<int>()> work)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Trelvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Trelvane"));
    if (prepare)
        prepare();
    int status = 1;
    QTimer::singleShot(0, &app, [&] {
        [](std::function<QCoro::Task<int>()> work, int& status) -> QCoro::Task<> {
            status = co_await work();
            QCoreApplication::exit(status);
        }(work, status);
    });
    app.exec();
    return status;
}

// The folder as the only enabled source; an earlier run's source for it keeps its id, so
// its photos count as already scanned.
inline void storeOnlySource(const QString& folder)
{
    Settings settings;
    ScanSourceStore store(settings, SettingsKeys::folderSources);
    FolderSource source;
    for (const FolderSource& stored : store.load())
        if (FolderBookmark::resolve(stored.bookmarkData).value_or(FolderBookmark::Resolved{}).path == folder)
            source = stored;
    if (source.id.isNull())
        source.id = QUuid::createUuid();
    source.name = QFileInfo(folder).fileName();
    source.bookmarkData = FolderBookmark::create(folder).value_or(QByteArray());
    source.isEnabled = true;
    store.save({source});
    settings.sync();
}
