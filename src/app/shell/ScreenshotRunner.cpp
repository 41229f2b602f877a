#include "app/shell/ScreenshotRunner.h"

#include "app/TrelvaneApplication.h"
#include "app/about/AboutPopoverState.h"
#include "app/shell/ContentView.h"
#include "app/shell/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace {

void capture(MainWindow* window, const QString& path)
{
    if (!window->grab().save(path))
        qWarning("screenshot: cannot write %s", qPrintable(path));
}

} // namespace

void ScreenshotRunner::start(TrelvaneApplication& app, const QString& folder)
{
    QDir().mkpath(folder);
    MainWindow* window = app.window();
    if (!window)
        return;
    // Each step waits a moment so that posted work (layouts, the card's 0.15 s transition)
    // has finished before the picture is taken.
    int delay = 400;
    int index = 1;
    for (AppTab tab : allAppTabs()) {
        QTimer::singleShot(delay, window, [window, tab, folder, index] {
            window->content()->setSelection(tab);
            QTimer::singleShot(150, window, [window, folder, tab, index] {
                capture(window, QStringLiteral("%1/%2-%3.png").arg(folder).arg(index).arg(rawValue(tab)));
            });
        });
        delay += 300;
        ++index;
    }
    QTimer::singleShot(delay, window, [&app, window, folder] {
        window->content()->setSelection(AppTab::dashboard);
        app.showAbout();
        QTimer::singleShot(400, window, [window, folder] {
            capture(window, folder + QStringLiteral("/7-about.png"));
            QApplication::quit();
        });
    });
}
