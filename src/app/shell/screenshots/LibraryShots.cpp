#include "app/shell/screenshots/ScreenshotSupport.h"

#include "app/shell/ContentView.h"
#include "app/shell/MainWindow.h"
#include "engine/FullLibraryScanViewModel.h"
#include "library/LibraryView.h"
#include "ui/widgets/TileGridView.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>

using namespace std::chrono_literals;

namespace {

QPointer<LibraryView> showLibrary(ContentView* content)
{
    content->setSelection(AppTab::library);
    return qobject_cast<LibraryView*>(content->currentScreen());
}

} // namespace

QCoro::Task<> photographLibrary(ScreenshotScene scene)
{
    QPointer<MainWindow> window = scene.window;
    ContentView* content = scene.content;
    if (!window)
        co_return;
    FullLibraryScanViewModel& engine = content->engine();

    // The first source's months, scrolled to the second month so the picture shows a screen
    // the user reaches by scrolling, with more than one header on it.
    QPointer<LibraryView> library = showLibrary(content);
    if (!library) {
        qWarning("screenshot: the Library tab shows no library screen");
        co_return;
    }
    co_await QCoro::sleepFor(600ms);
    if (!window || !library)
        co_return;
    if (library->monthGroups().size() < 3)
        qWarning("screenshot: the library holds only %d months", int(library->monthGroups().size()));
    TileGridView* grid = library->grid();
    if (library->monthGroups().size() > 1)
        grid->verticalScrollBar()->setValue(grid->gridLayout().headerRect(1).top());
    co_await QCoro::sleepFor(600ms);
    if (!window || !library)
        co_return;
    saveScreenshot(window->grab(), scene.folder + QStringLiteral("/16-library-months.png"));

    // The added folder, shown, then moved away on disk: the engine finds out when it checks
    // its folders, as it does at start-up and before every scan; the folder comes back after.
    const QString label = QFileInfo(scene.sourceFolder).fileName();
    const QString away = scene.sourceFolder + QStringLiteral(" (moved away)");
    if (scene.sourceFolder.isEmpty() || !engine.librarySourceLabels().contains(label)) {
        qWarning("screenshot: no folder source to take away");
        co_return;
    }
    library->selectSource(label);
    if (!QDir().rename(scene.sourceFolder, away)) {
        qWarning("screenshot: cannot move %s away", qPrintable(scene.sourceFolder));
        co_return;
    }
    engine.restoreFolderAccess();
    co_await QCoro::sleepFor(600ms);
    if (window && library && library->contentState() == QStringLiteral("unavailable"))
        saveScreenshot(window->grab(), scene.folder + QStringLiteral("/17-library-reconnect.png"));
    else
        qWarning("screenshot: the library does not show the folder as unavailable");
    if (!QDir().rename(away, scene.sourceFolder))
        qWarning("screenshot: cannot move %s back", qPrintable(scene.sourceFolder));
    // The engine goes with the window.
    if (window)
        engine.restoreFolderAccess();
}
