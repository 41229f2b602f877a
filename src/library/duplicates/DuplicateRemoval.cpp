#include "library/duplicates/DuplicateRemoval.h"

#include <QPointer>

DuplicateRemoval::DuplicateRemoval(FullLibraryScanViewModel& engine, RemovalGuard::PathResolver resolve,
                                   QObject* parent)
    : QObject(parent), m_engine(engine), m_resolve(std::move(resolve))
{
}

bool DuplicateRemoval::start(const RemovalGuard::MarkedGroups& markedGroups)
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
                                    RemovalGuard::MarkedGroups markedGroups, RemovalGuard::PathResolver resolve)
{
    const int total = int(markedGroups.size());
    // What the scan saw of each photo, as it stands when the removal starts.
    QHash<QString, ScannedAssetInfo> facts = engine ? engine->scanData().assetInfo : QHash<QString, ScannedAssetInfo>();
    auto preparing = RemovalGuard::prepareOffGuiThread(std::move(markedGroups), std::move(resolve), std::move(facts));
    const std::shared_ptr<RemovalGuard::Check> check = co_await preparing;

    FullLibraryScanViewModel::DeleteCounts counts;
    if (engine) {
        auto deleting = engine->deletePhotos(
            check->identifiers(),
            [self](int done, int listed) {
                if (self)
                    self->setProgress({done, listed});
            },
            [check](const QString& identifier) { return !check->refusal(identifier); });
        counts = co_await deleting;
    }
    // The groups change with the removed photos: the engine groups what is left on a worker
    // and the screen shows it is looking until they land. Started before the screen hears of
    // the end, so its request for groups finds this grouping under way.
    if (engine && counts.removed > 0)
        engine->warmSimilarPhotosCache();
    const RemovalGuard::Tally tally = check->tally();
    const int trashed = counts.removed - counts.alreadyGone;
    const int failed = total - trashed - counts.alreadyGone - tally.noOtherCopy - tally.changed;
    if (self)
        self->finish({trashed, total, failed, tally.noOtherCopy, tally.changed, counts.alreadyGone, counts.reasons});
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
