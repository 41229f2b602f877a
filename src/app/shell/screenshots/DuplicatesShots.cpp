#include "app/shell/screenshots/ScreenshotSupport.h"

#include "app/shell/ContentView.h"
#include "app/shell/MainWindow.h"
#include "library/duplicates/DuplicateGroupRow.h"
#include "library/duplicates/DuplicatesView.h"
#include "library/duplicates/FilledActionButton.h"
#include "library/duplicates/PhotoPreviewPanel.h"
#include "ui/widgets/RowListView.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace std::chrono_literals;

namespace {

// The first tile on screen that is not its group's best copy: the one a user would look at.
DuplicateTile* firstCopyTile(const DuplicatesView& view)
{
    const auto range = view.list()->visibleRows();
    for (int r = range.first; r < range.end; ++r)
        if (auto* row = qobject_cast<DuplicateGroupRow*>(view.list()->rowWidget(r)); row && !row->isHeader())
            for (DuplicateTile* tile : row->visibleTiles())
                if (!tile->state().isBest)
                    return tile;
    return nullptr;
}

QMessageBox* visibleMessageBox(MainWindow* window)
{
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

} // namespace

// The Duplicates screen with a copy previewed, then with the removal confirmation open; the
// confirmation is cancelled, so nothing is ever removed.
QCoro::Task<> photographDuplicates(ScreenshotScene scene)
{
    QPointer<MainWindow> window = scene.window;
    scene.content->setSelection(AppTab::duplicates);
    co_await QCoro::sleepFor(600ms);
    if (!window)
        co_return;
    QPointer<DuplicatesView> view = scene.content->currentScreen()->findChild<DuplicatesView*>();
    DuplicateTile* tile = view ? firstCopyTile(*view) : nullptr;
    if (!tile) {
        qWarning("screenshot: the Duplicates screen shows no copies");
        co_return;
    }
    tile->click();
    auto previewed = [view] { return !view || view->previewPanel()->hasImage(); };
    QCoro::Task<bool> loading = waitUntil(previewed, 5s);
    if (!co_await loading)
        qWarning("screenshot: the duplicate preview did not load");
    if (!window || !view)
        co_return;
    co_await QCoro::sleepFor(200ms);
    saveScreenshot(window->grab(), scene.folder + QStringLiteral("/14-duplicates-preview.png"));

    view->removeButton()->click();
    QPointer<QMessageBox> box;
    auto asking = [&] { return !window || (box = visibleMessageBox(window)) != nullptr; };
    QCoro::Task<bool> opening = waitUntil(asking, 5s);
    if (!co_await opening || !window || !box) {
        qWarning("screenshot: the removal confirmation did not open");
        co_return;
    }
    co_await QCoro::sleepFor(300ms);
    if (!window || !box)
        co_return;
    saveScreenshot(windowWithSheet(window, box), scene.folder + QStringLiteral("/15-duplicates-confirm.png"));
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QStringLiteral("Cancel"))
            button->click();
    // Never left open, whatever its buttons say: the answer to a dismissed box is "Cancel".
    if (box && box->isVisible())
        box->reject();
    co_await QCoro::sleepFor(200ms);
}
