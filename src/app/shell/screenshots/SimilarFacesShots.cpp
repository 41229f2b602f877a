/*
 * Drives the similar-faces screen through a whole session and saves a picture at three points: the
 * empty drop zone, the results and an export half done. It picks query photos from the engine's
 * people, drops them on the zone one by one until a search gives enough matches, then exports
 * those matches to a temporary folder. The steps must keep this order, because each one works on
 * the screen state the last one left. Between steps the coroutine sleeps or polls, so the event
 * loop can run and the window may vanish; guarded pointers are therefore tested again after waits.
 */
#include "app/shell/screenshots/ScreenshotSupport.h"

#include "app/shell/ContentView.h"
#include "app/shell/MainWindow.h"
#include "engine/FullLibraryScanViewModel.h"
#include "services/records/PhotoIdentifier.h"
#include "similar/HeaderActionButton.h"
#include "similar/SimilarDropZone.h"
#include "similar/SimilarFacesView.h"
#include "similar/SimilarQueryPanel.h"
#include "similar/SimilarResultsArea.h"
#include "similar/model/SimilarFacesViewModel.h"
#include "ui/ScreenEnvironment.h"
#include "ui/widgets/TapArea.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Photos in the photo library's folder of the people with the most photos, most first, so
// a search has several matches to show; a photo file of theirs when the library holds none.
QStringList queryPhotos(const FullLibraryScanViewModel& engine, const QString& libraryFolder)
{
    QList<std::pair<int, QUuid>> people;
    for (const PersonRecord& person : engine.people())
        people.append({engine.photoCounts().value(person.id), person.id});
    // The stable sort keeps the engine's order among people with equal counts, so the same library
    // gives the same photos on each run.
    std::stable_sort(people.begin(), people.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList photos;
    // Each person yields at most one path. With a plain file listed first and a library item
    // second, the item still wins; a person with neither adds nothing.
    for (const auto& [count, person] : people) {
        std::optional<QString> file;
        std::optional<QString> item;
        for (const QString& identifier : engine.photoIdentifiers(person)) {
            const bool inLibrary = PhotoIdentifier::kind(identifier) == PhotoIdentifier::Kind::Photos;
            const QString rest = PhotoIdentifier::rest(identifier);
            const QString path = inLibrary ? QDir(libraryFolder).filePath(rest) : rest;
            // Records can outlast their files, so paths that no longer lead to a file are passed
            // over before a candidate is chosen.
            if (!QFileInfo(path).isFile())
                continue;
            if (inLibrary && !item)
                item = path;
            else if (!inLibrary && !file)
                file = path;
        }
        if (item || file)
            photos << item.value_or(file.value_or(QString()));
    }
    return photos;
}

// Drops the file on the zone as the file manager would: a drag carrying its URL enters,
// then drops.
bool dropFile(SimilarDropZone* zone, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint centre = zone->rect().center();
    QDragEnterEvent entering(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers at once, so the mime data on the stack outlives both events. The enter
    // event's answer is not read; only the drop's acceptance decides the result.
    QApplication::sendEvent(zone, &entering);
    QDropEvent dropping(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &dropping);
    return dropping.isAccepted();
}

QMessageBox* visibleMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

QCoro::Task<> photographSimilarFaces(ScreenshotScene scene)
{
    // The window can be destroyed while this coroutine is suspended; the QPointer then turns null
    // instead of dangling.
    QPointer<MainWindow> window = scene.window;
    ContentView* content = scene.content;
    FullLibraryScanViewModel& engine = content->engine();
    SimilarFacesViewModel* model = content->screenEnvironment().similarFaces;
    const QString libraryFolder = content->screenEnvironment().photoLibraryFolder;
    if (!model)
        co_return;
    model->reset();
    content->setSelection(AppTab::similarFaces);
    co_await QCoro::sleepFor(600ms);
    // The window is tested before content is touched. No window, no current screen or a screen of
    // another kind all end as a null view.
    QPointer<SimilarFacesView> view =
        window && content->currentScreen() ? content->currentScreen()->findChild<SimilarFacesView*>() : nullptr;
    if (!view) {
        qWarning("screenshot: the similar-faces screen is not shown");
        co_return;
    }
    saveScreenshot(window->grab(), scene.folder + QStringLiteral("/18-similar-drop.png"));

    // As a user would, another person's photo is tried when a search shows fewer than three
    // matches.
    constexpr int attempts = 4;
    // At most four people are tried; mid() simply returns fewer when the list is shorter.
    const QStringList photos = queryPhotos(engine, libraryFolder).mid(0, attempts);
    if (photos.isEmpty()) {
        qWarning("screenshot: no photo of a scanned person to search");
        co_return;
    }
    for (const QString& photo : photos) {
        if (!view || !window)
            co_return;
        // After a search the results may have replaced the drop zone, so the screen is started
        // over before the next photo can be dropped.
        if (!view->showsDropZone()) {
            view->queryPanel()->startOver()->click();
            co_await QCoro::sleepFor(300ms);
        }
        // The view is tested again because the wait above may have outlived it.
        if (!view || !dropFile(view->dropZone(), photo)) {
            qWarning("screenshot: the drop zone refused a photo");
            co_return;
        }
        auto searched = [&] { return !model->isSearching(); };
        QCoro::Task<bool> searching = waitUntil(searched, 3min);
        // A search that runs out of time only logs a warning; the loop still judges whatever
        // results the model holds.
        if (!co_await searching)
            qWarning("screenshot: the similar-face search did not finish");
        qInfo("screenshot: %s", qPrintable(model->statusText()));
        // With 1, 2 and 5 matches in turn, the third photo ends the loop. When no photo reaches
        // three, the last search is the one that gets photographed and exported.
        if (model->results().size() >= 3)
            break;
    }
    co_await QCoro::sleepFor(1500ms); // the tiles' thumbnails
    if (!window || !view)
        co_return;
    saveScreenshot(window->grab(), scene.folder + QStringLiteral("/19-similar-results.png"));

    // Every match exported to a folder chosen in the dialog. Copies are quick, so the picture
    // is taken in the turn after the progress reaches halfway: the screen has redrawn by then
    // and the next copy has not reported yet.
    bool photographed = false;
    // The queued call runs in a later turn of the event loop, so it reads the model's progress at
    // that time, not at the time of the signal. Naming view as the context ends the connection if
    // the view is destroyed.
    const QMetaObject::Connection photographer = QObject::connect(
        model, &SimilarFacesViewModel::exportProgressChanged, view,
        [&, model] {
            const auto [done, total] = model->exportProgress();
            // Integer division sets the threshold: of 5 copies, the picture can be taken from done
            // = 2; with a single copy, from 0. Reports that arrive after the export ended, or
            // while its block is hidden, are ignored.
            if (photographed || !model->isExporting() || done < total / 2 || !view->queryPanel()->exportBlock()->isVisible())
                return;
            // Layout requests still waiting in the queue are delivered first, so the picture shows
            // the export block at its settled place and size.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            photographed = true;
            saveScreenshot(window->grab(), scene.folder + QStringLiteral("/20-similar-export.png"));
        },
        Qt::QueuedConnection);
    view->resultsArea()->selectToggle()->click();
    co_await QCoro::sleepFor(300ms);
    // The folder and the copies in it are deleted when this object goes out of scope, so it has to
    // live until the export has ended.
    QTemporaryDir destination;
    view->exportButton()->click();
    QCoro::Task<bool> answering = chooseFolderInDialog(destination.path());
    // An unanswered chooser is only logged; the wait for the message box below still runs its
    // course.
    if (!co_await answering)
        qWarning("screenshot: the export folder chooser did not open");
    QMessageBox* alert = nullptr;
    // The condition also stores the box it found, so the pointer is ready as soon as the wait
    // succeeds.
    auto alerted = [&] { return (alert = visibleMessageBox()) != nullptr; };
    QCoro::Task<bool> exporting = waitUntil(alerted, 30s);
    const bool exported = co_await exporting;
    // The lambda refers to this coroutine's locals, so the connection is dropped while they still
    // exist.
    QObject::disconnect(photographer);
    if (!photographed)
        qWarning("screenshot: the export progress was not seen");
    if (exported && alert) {
        qInfo("screenshot: %s", qPrintable(alert->informativeText()));
        static_cast<QDialog*>(alert)->accept();
    }
}
