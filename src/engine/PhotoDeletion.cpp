#include "engine/FullLibraryScanViewModel.h"

#include "engine/PhotoLibraryOrDefault.h"
#include "engine/DeletionMessages.h"
#include "platform/desktop/DesktopIntegration.h"
#include "platform/desktop/TrashWorker.h"
#include "platform/log/Log.h"
#include "services/photos/PhotoLibraryService.h"
#include "services/records/PhotoIdentifier.h"

#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A worker keeps moving files for about this long before it reports back, so the progress
// advances several times a second while each report costs the GUI thread one short turn.
constexpr qint64 trashReportIntervalMs = 30;
// The most files handed to the worker at once.
constexpr qsizetype trashBatchLimit = 256;

TrashResult refused(TrashProblem problem, const QString& why)
{
    TrashResult result;
    result.problem = problem;
    result.error = why;
    return result;
}

// Only a regular file named by an absolute path ever goes to the Trash: a malformed or
// hand-edited identifier must never take a folder with it. A missing file goes to the Trash's
// own checks, which tell a file deleted by hand from a drive that is not there. Any thread.
TrashResult trashFile(DesktopIntegration* desktop, const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return refused(TrashProblem::failed, QStringLiteral("Not an absolute path."));
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return refused(TrashProblem::notAFile, QStringLiteral("Not a file: only files can be moved to the Trash."));
    if (!desktop)
        return refused(TrashProblem::failed, QStringLiteral("The Trash is not available."));
    return desktop->moveToTrash(path);
}

} // namespace

// One file handed to the worker: moved, refused by the Trash, or kept back by the caller's check.
struct FullLibraryScanViewModel::TrashStep {
    TrashResult result;
    bool kept = false;

    // Whatever the data says, the file is no longer where the photo's record points.
    bool leftItsPlace() const { return !kept && (result.ok || result.problem == TrashProblem::gone); }
};

QCoro::Task<QList<FullLibraryScanViewModel::TrashStep>>
FullLibraryScanViewModel::trashFilesOffGuiThread(std::shared_ptr<DesktopIntegration> desktop, QStringList identifiers,
                                                 DeleteCheck check)
{
    QFuture<QList<TrashStep>> moving = QtConcurrent::run(&TrashWorker::pool(), [desktop, identifiers, check] {
        QList<TrashStep> steps;
        QElapsedTimer elapsed;
        elapsed.start();
        for (const QString& identifier : identifiers) {
            if (check && !check(identifier))
                steps.append({{}, true});
            else
                steps.append({trashFile(desktop.get(), PhotoIdentifier::rest(identifier))});
            if (elapsed.elapsed() >= trashReportIntervalMs)
                break;
        }
        return steps;
    });
    QList<TrashStep> steps = co_await moving;
    co_return steps;
}

namespace {

// The library items `check` lets go, asked on the Trash worker.
QCoro::Task<QStringList> checkedOffGuiThread(QStringList identifiers, FullLibraryScanViewModel::DeleteCheck check)
{
    QFuture<QStringList> checking = QtConcurrent::run(&TrashWorker::pool(), [identifiers, check] {
        QStringList allowed;
        for (const QString& identifier : identifiers)
            if (check(identifier))
                allowed.append(identifier);
        return allowed;
    });
    QStringList allowed = co_await checking;
    co_return allowed;
}

} // namespace

QCoro::Task<QList<FullLibraryScanViewModel::TrashStep>>
FullLibraryScanViewModel::trashFilesInTurn(QStringList identifiers, DeleteCheck check)
{
    QPointer<FullLibraryScanViewModel> self(this);
    auto waiting = m_trashTurn.lock();
    const AsyncMutex::Guard turn = co_await waiting;
    if (!self)
        co_return QList<TrashStep>{};
    auto moving = trashFilesOffGuiThread(m_desktop, identifiers, check);
    QList<TrashStep> steps = co_await moving;
    if (!self)
        co_return steps;
    for (qsizetype i = 0; i < steps.size(); ++i)
        if (steps.at(i).leftItsPlace())
            m_trashedNotRemoved.insert(identifiers.at(i));
    co_return steps;
}

QCoro::Task<FullLibraryScanViewModel::DeleteSlot> FullLibraryScanViewModel::acquireDeleteSlot()
{
    return m_deleteSlot.lock();
}

bool FullLibraryScanViewModel::isDeleteInFlight() const
{
    return m_deleteSlot.available() == 0;
}

QCoro::Task<FullLibraryScanViewModel::DeleteOutcome> FullLibraryScanViewModel::deletePhoto(QString identifier)
{
    qCDebug(Log::deletion) << "Delete requested";
    QPointer<FullLibraryScanViewModel> self(this);
    DeleteOutcome outcome = DeleteOutcome::kept;
    QString why;
    switch (PhotoIdentifier::kind(identifier)) {
    case PhotoIdentifier::Kind::Photos: {
        const auto service = photoLibraryOrDefault(m_photoLibraryService);
        const QString localIdentifier = PhotoIdentifier::rest(identifier);
        // Tasks are named before they are awaited: GCC 12 mishandles temporaries that own
        // resources inside a co_await expression.
        auto deleting = service->deleteAssets(QStringList(localIdentifier));
        const PhotoLibraryService::Deletion deletion = co_await deleting;
        if (deletion.deleted.contains(localIdentifier)) {
            outcome = DeleteOutcome::deleted;
        } else if (deletion.alreadyGone.contains(localIdentifier)) {
            outcome = DeleteOutcome::alreadyGone;
        } else {
            qCCritical(Log::deletion) << "Photos-library delete did not complete";
            why = DeletionMessages::libraryItemNotDeleted(deletion.problem, QFileInfo(localIdentifier).fileName());
        }
        break;
    }
    case PhotoIdentifier::Kind::File: {
        auto moving = trashFilesInTurn(QStringList(identifier));
        const TrashResult trashed = (co_await moving).value(0).result;
        if (!self)
            co_return outcome;
        // What the Trash cannot find may lie on a drive that is away, not be gone.
        const auto drive = trashed.ok ? std::nullopt : notConnectedDriveOf(identifier);
        if (trashed.ok) {
            outcome = DeleteOutcome::deleted;
        } else if (drive) {
            m_trashedNotRemoved.remove(identifier); // it stays, and is saved as it is
            why = DeletionMessages::fileOnDriveNotConnected(*drive);
        } else if (trashed.problem == TrashProblem::gone) {
            outcome = DeleteOutcome::alreadyGone;
        } else {
            qCCritical(Log::deletion, "Failed to trash local file: %s", qUtf8Printable(trashed.error));
            why = DeletionMessages::fileNotTrashed(trashed.problem, trashed.error,
                                                   QFileInfo(PhotoIdentifier::rest(identifier)).fileName());
        }
        break;
    }
    case PhotoIdentifier::Kind::None:
        qCCritical(Log::deletion) << "Couldn't parse identifier; this shouldn't normally happen";
        why = QStringLiteral("Couldn't delete: this photo's identifier looks corrupted.");
        break;
    }
    if (!self)
        co_return outcome;
    if (outcome == DeleteOutcome::kept) {
        setStatusText(why);
        co_return outcome;
    }
    // Whether it went to the Trash or was gone already, the photo leaves Trelvane at once.
    if (outcome == DeleteOutcome::alreadyGone)
        setStatusText(DeletionMessages::alreadyGone());
    m_trashedNotRemoved.insert(identifier);
    auto removing = removeAssetsOffMain(QSet<QString>{identifier});
    co_await removing;
    co_return outcome;
}

QCoro::Task<FullLibraryScanViewModel::DeleteCounts> FullLibraryScanViewModel::deletePhotos(QStringList identifiers,
                                                                                          DeleteProgress progress,
                                                                                          DeleteCheck check)
{
    QPointer<FullLibraryScanViewModel> self(this);
    // Held for the whole run, the Photos confirmation included; given up on every way out.
    auto acquiring = acquireDeleteSlot();
    const DeleteSlot slot = co_await acquiring;
    if (!self || identifiers.isEmpty())
        co_return DeleteCounts{};

    const int total = int(identifiers.size());
    int done = 0;
    QSet<QString> removed;
    int kept = 0;              // held back by the caller's check
    QSet<QString> alreadyGone; // removed too
    DeletionMessages::KeptReasons reasons; // why the others stayed
    const auto keptBecause = [&](const QString& reason, int photos = 1) {
        DeletionMessages::addReason(reasons, reason, photos);
    };
    QStringList localIdentifiers;
    const auto counted = [&] {
        const int failed = total - int(removed.size()) - kept;
        return DeleteCounts{int(removed.size()), failed, kept, int(alreadyGone.size()),
                            DeletionMessages::batchSummary(failed, reasons, int(alreadyGone.size())), reasons};
    };
    for (qsizetype next = 0; next < identifiers.size();) {
        const QString& identifier = identifiers.at(next);
        switch (PhotoIdentifier::kind(identifier)) {
        case PhotoIdentifier::Kind::Photos:
            // Asked together below, so the user confirms once for all of them.
            localIdentifiers.append(PhotoIdentifier::rest(identifier));
            ++next;
            continue;
        case PhotoIdentifier::Kind::None:
            keptBecause(DeletionMessages::corruptedIdentifierReason);
            ++next;
            ++done;
            if (progress)
                progress(done, total);
            if (!self)
                co_return counted();
            continue;
        case PhotoIdentifier::Kind::File:
            break;
        }
        // The run of files from here goes to the worker, which moves the first of them; each
        // counts and reports here, in list order.
        QStringList files;
        for (qsizetype i = next; i < identifiers.size() && files.size() < trashBatchLimit
             && PhotoIdentifier::kind(identifiers.at(i)) == PhotoIdentifier::Kind::File;
             ++i)
            files.append(identifiers.at(i));
        auto moving = trashFilesInTurn(files, check);
        const QList<TrashStep> results = co_await moving;
        // Counted before anything else: what went to the Trash went, even when the engine
        // was closed meanwhile.
        for (qsizetype i = 0; i < results.size(); ++i) {
            const TrashResult& trashed = results.at(i).result;
            const QString& identifier = identifiers.at(next + i);
            if (results.at(i).kept) {
                ++kept;
            } else if (trashed.ok) {
                removed.insert(identifier);
            } else if (!removed.contains(identifier) && self && notConnectedDriveOf(identifier)) {
                m_trashedNotRemoved.remove(identifier); // it stays, and is saved as it is
                keptBecause(DeletionMessages::notConnectedReason);
            } else if (trashed.problem == TrashProblem::gone) {
                // Gone by hand, or listed twice and trashed a moment ago.
                if (!removed.contains(identifier)) {
                    removed.insert(identifier);
                    alreadyGone.insert(identifier);
                }
            } else {
                keptBecause(QDir::isAbsolutePath(PhotoIdentifier::rest(identifier))
                                ? DeletionMessages::batchReason(trashed.problem)
                                : DeletionMessages::corruptedIdentifierReason);
                qCCritical(Log::deletion, "Could not trash <private>: %s", qUtf8Printable(trashed.error));
                qCDebug(Log::deletion) << "Could not trash" << PhotoIdentifier::rest(files.at(i));
            }
        }
        if (!self)
            co_return counted();
        for (qsizetype i = 0; i < results.size(); ++i) {
            ++done;
            if (progress)
                progress(done, total);
            if (!self)
                co_return counted();
        }
        next += results.size();
    }

    if (!localIdentifiers.isEmpty() && check) {
        QStringList items;
        for (const QString& localIdentifier : std::as_const(localIdentifiers))
            items.append(PhotoIdentifier::forLibraryItem(localIdentifier));
        auto checking = checkedOffGuiThread(items, check);
        const QStringList allowed = co_await checking;
        if (!self)
            co_return counted();
        const int refused = int(items.size() - allowed.size());
        kept += refused;
        done += refused;
        localIdentifiers.clear();
        for (const QString& item : allowed)
            localIdentifiers.append(PhotoIdentifier::rest(item));
        if (progress && refused > 0)
            progress(done, total);
        if (!self)
            co_return counted();
    }
    if (!localIdentifiers.isEmpty()) {
        const auto service = photoLibraryOrDefault(m_photoLibraryService);
        auto deleting = service->deleteAssets(localIdentifiers);
        const PhotoLibraryService::Deletion deletion = co_await deleting;
        for (const QString& localIdentifier : deletion.deleted)
            removed.insert(PhotoIdentifier::forLibraryItem(localIdentifier));
        for (const QString& localIdentifier : deletion.alreadyGone) {
            removed.insert(PhotoIdentifier::forLibraryItem(localIdentifier));
            alreadyGone.insert(PhotoIdentifier::forLibraryItem(localIdentifier));
        }
        keptBecause(DeletionMessages::batchReason(deletion.problem),
                    int(localIdentifiers.size() - deletion.deleted.size() - deletion.alreadyGone.size()));
        if (!self)
            co_return counted();
        if (progress)
            progress(done + int(localIdentifiers.size()), total);
        if (!self)
            co_return counted();
    }

    m_trashedNotRemoved.unite(removed);
    auto removing = removeAssetsOffMain(removed);
    co_await removing;
    if (!self)
        co_return counted();
    const DeleteCounts counts = counted();
    if (!counts.summary.isEmpty())
        setStatusText(counts.summary);
    co_return counts;
}

QCoro::Task<FullLibraryScanViewModel::DeleteCounts> FullLibraryScanViewModel::deletePersonAndPhotos(QUuid personId)
{
    if (m_isDeletingGroup)
        co_return DeleteCounts{};
    m_isDeletingGroup = true;
    emit isDeletingGroupChanged();

    QPointer<FullLibraryScanViewModel> self(this);
    auto deleting = deletePhotos(photoIdentifiers(personId));
    const DeleteCounts counts = co_await deleting;
    if (!self)
        co_return counts;
    // With any failure the person stays, with the photos that were not deleted.
    if (counts.failed == 0)
        deletePerson(personId);
    m_isDeletingGroup = false;
    emit isDeletingGroupChanged();
    co_return counts;
}
