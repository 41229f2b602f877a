#include "library/duplicates/DuplicateRemoval.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

DuplicateRemoval::DuplicateRemoval(FullLibraryScanViewModel& engine, RemovalGuard::PathResolver resolve,
                                   QObject* parent)
    : QObject(parent), m_engine(engine), m_resolve(std::move(resolve))
{
}

bool DuplicateRemoval::start(const QHash<QString, QList<QStringList>>& markedGroups)
{
    if (m_isRemoving || markedGroups.isEmpty())
        return false;
    m_isRemoving = true;
    emit isRemovingChanged();
    setProgress({0, int(markedGroups.size())});
    run(QPointer<DuplicateRemoval>(this), QPointer<FullLibraryScanViewModel>(&m_engine), markedGroups, m_resolve);
    return true;
}

// The engine outlives every screen, but not a shut-down: both may be gone after any wait.
QCoro::Task<> DuplicateRemoval::run(QPointer<DuplicateRemoval> self, QPointer<FullLibraryScanViewModel> engine,
                                    QHash<QString, QList<QStringList>> markedGroups, RemovalGuard::PathResolver resolve)
{
    const int total = int(markedGroups.size());
    auto deciding = RemovalGuard::decideOffGuiThread(std::move(markedGroups), std::move(resolve));
    const RemovalGuard::Plan plan = co_await deciding;
    const int leftOut = int(plan.leftOut.size());

    FullLibraryScanViewModel::DeleteCounts counts;
    if (!plan.toRemove.isEmpty() && engine) {
        // Left-out photos count as handled at once, so the bar ends full.
        auto deleting = engine->deletePhotos(plan.toRemove, [self, leftOut](int done, int listed) {
            if (self)
                self->setProgress({done + leftOut, listed + leftOut});
        });
        counts = co_await deleting;
    }
    // The groups change with the removed photos. The removal ends once the engine has grouped
    // them again off the GUI thread, so the screen shows the warmed groups rather than
    // regrouping the whole library on the GUI thread, and the warm-up then again.
    // The engine's bookkeeping after the moves and the warm-up's start both hold the GUI
    // thread a while: one turn of the event loop between them lets the window paint.
    auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await turn;
    if (engine) {
        auto warming = engine->warmSimilarPhotosCache();
        co_await warming;
    }
    if (self)
        self->finish({counts.removed, total, total - leftOut - counts.removed, leftOut});
}

void DuplicateRemoval::setProgress(Progress progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

void DuplicateRemoval::finish(Outcome outcome)
{
    m_isRemoving = false;
    emit isRemovingChanged();
    emit finished(outcome);
}
