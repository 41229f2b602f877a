#pragma once

#include <QCoroTask>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QString>

#include <chrono>

class ContentView;
class MainWindow;
class QWidget;

// What every screen's photographs need: the window, its content and where pictures go.
struct ScreenshotScene {
    MainWindow* window = nullptr;
    ContentView* content = nullptr;
    QString folder;        // where the PNGs are written
    QString sourceFolder;  // the folder source the run added
};

void saveScreenshot(const QPixmap& picture, const QString& path);

// The window with a sheet over it, as a window-modal sheet sits below the title bar.
QPixmap windowWithSheet(MainWindow* window, QWidget* sheet);

// Answers the window's own folder chooser with `folder`, as a user would.
QCoro::Task<bool> chooseFolderInDialog(QString folder);

template <typename Condition>
QCoro::Task<bool> waitUntil(Condition condition, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    }
    co_return true;
}

// Each screen's own scenes beyond its plain picture, run after the scan has finished.
QCoro::Task<> photographDuplicates(ScreenshotScene scene);
QCoro::Task<> photographLibrary(ScreenshotScene scene);
QCoro::Task<> photographSimilarFaces(ScreenshotScene scene);
