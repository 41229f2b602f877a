#include "engine/FullLibraryScanViewModel.h"

#include "engine/PhotoLibraryOrDefault.h"
#include "platform/desktop/DesktopIntegration.h"
#include "platform/log/Log.h"
#include "services/photos/PhotoLibraryService.h"
#include "services/records/PhotoIdentifier.h"

#include <QDir>
#include <QFileInfo>
#include <QCoroTimer>
#include <QPointer>

#include <chrono>

namespace {

constexpr double yieldInterval = 0.05; // seconds

// Only a regular file named by an absolute path ever goes to the Trash: a malformed or
// hand-edited identifier must never take a folder with it.
DesktopResult trashFile(DesktopIntegration* desktop, const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return DesktopResult::failure(QStringLiteral("Not an absolute path."));
    const QFileInfo info(path);
    if (!info.exists())
        return DesktopResult::failure(QStringLiteral("The file no longer exists."));
    if (!info.isFile())
        return DesktopResult::failure(QStringLiteral("Not a file: only files can be moved to the Trash."));
    if (!desktop)
        return DesktopResult::failure(QStringLiteral("The Trash is not available."));
    const TrashResult result = desktop->moveToTrash(path);
    return result.ok ? DesktopResult::success() : DesktopResult::failure(result.error);
}

} // namespace

QCoro::Task<FullLibraryScanViewModel::DeleteSlot> FullLibraryScanViewModel::acquireDeleteSlot()
{
    return m_deleteSlot.lock();
}

bool FullLibraryScanViewModel::isDeleteInFlight() const
{
    return m_deleteSlot.available() == 0;
}

QCoro::Task<bool> FullLibraryScanViewModel::deletePhoto(QString identifier)
{
    qCDebug(Log::deletion) << "Delete requested";
    switch (PhotoIdentifier::kind(identifier)) {
    case PhotoIdentifier::Kind::Photos: {
        const auto service = photoLibraryOrDefault(m_photoLibraryService);
        const QString localIdentifier = PhotoIdentifier::rest(identifier);
        QPointer<FullLibraryScanViewModel> self(this);
        // Tasks are named before they are awaited: GCC 12 mishandles temporaries that own
        // resources inside a co_await expression.
        auto deleting = service->deleteAssets(QStringList(localIdentifier));
        const QSet<QString> deleted = co_await deleting;
        if (!self)
            co_return deleted.contains(localIdentifier);
        if (deleted.contains(localIdentifier)) {
            removeAssets(QSet<QString>{identifier});
            co_return true;
        }
        qCCritical(Log::deletion) << "Photos-library delete did not complete";
        setStatusText(QStringLiteral(
            "Delete didn't complete for this photo (the confirmation was cancelled, or the file couldn't be "
            "moved to the Trash)."));
        co_return false;
    }
    case PhotoIdentifier::Kind::File: {
        const DesktopResult trashed = trashFile(m_desktop.get(), PhotoIdentifier::rest(identifier));
        if (trashed.ok) {
            removeAssets(QSet<QString>{identifier});
            co_return true;
        }
        qCCritical(Log::deletion, "Failed to trash local file: %s", qUtf8Printable(trashed.error));
        setStatusText(QStringLiteral("Couldn't move to Trash: ") + trashed.error);
        co_return false;
    }
    case PhotoIdentifier::Kind::None:
        break;
    }
    qCCritical(Log::deletion) << "Couldn't parse identifier; this shouldn't normally happen";
    setStatusText(QStringLiteral("Couldn't delete: this photo's identifier looks corrupted."));
    co_return false;
}

QCoro::Task<FullLibraryScanViewModel::DeleteCounts> FullLibraryScanViewModel::deletePhotos(QStringList identifiers,
                                                                                          DeleteProgress progress)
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
    QStringList localIdentifiers;
    Date lastYield = now();
    for (const QString& identifier : std::as_const(identifiers)) {
        switch (PhotoIdentifier::kind(identifier)) {
        case PhotoIdentifier::Kind::Photos:
            // Asked together below, so the user confirms once for all of them.
            localIdentifiers.append(PhotoIdentifier::rest(identifier));
            continue;
        case PhotoIdentifier::Kind::File: {
            const QString path = PhotoIdentifier::rest(identifier);
            const DesktopResult trashed = trashFile(m_desktop.get(), path);
            if (trashed.ok) {
                removed.insert(identifier);
            } else {
                qCCritical(Log::deletion, "Could not trash <private>: %s", qUtf8Printable(trashed.error));
                qCDebug(Log::deletion) << "Could not trash" << path;
            }
            break;
        }
        case PhotoIdentifier::Kind::None:
            break;
        }
        ++done;
        if (progress)
            progress(done, total);
        if (!self)
            co_return DeleteCounts{int(removed.size()), total - int(removed.size())};
        // Thousands of moves would hold the window still: let it repaint about every 50 ms.
        // A clock that went back counts as time passed.
        const double sinceYield = now().secondsSinceReferenceDate - lastYield.secondsSinceReferenceDate;
        if (sinceYield >= yieldInterval || sinceYield < 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                co_return DeleteCounts{int(removed.size()), total - int(removed.size())};
            lastYield = now();
        }
    }

    if (!localIdentifiers.isEmpty()) {
        const auto service = photoLibraryOrDefault(m_photoLibraryService);
        auto deleting = service->deleteAssets(localIdentifiers);
        const QSet<QString> deleted = co_await deleting;
        for (const QString& localIdentifier : deleted)
            removed.insert(PhotoIdentifier::forLibraryItem(localIdentifier));
        if (!self)
            co_return DeleteCounts{int(removed.size()), total - int(removed.size())};
        if (progress)
            progress(done + int(localIdentifiers.size()), total);
        if (!self)
            co_return DeleteCounts{int(removed.size()), total - int(removed.size())};
    }

    removeAssets(removed);
    const DeleteCounts counts{int(removed.size()), total - int(removed.size())};
    if (counts.failed > 0)
        setStatusText(QString::number(counts.failed)
                      + QStringLiteral(" photo(s) couldn't be removed (cancelled, no permission, or already gone)."));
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
