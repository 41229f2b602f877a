/*
 * Carries one photo's deletion through a coroutine: confirm, mark as deleting, wait for the
 * engine's slot, delete, release the slot, report. While a photo waits, the engine's rename signal
 * feeds followRename, and requestDelete looks up the result once its turn comes. This object or
 * the engine may be destroyed at any suspension, so both are held through QPointer and tested
 * again afterwards.
 */
#include "library/LibraryPhotoDeletion.h"

#include "engine/FullLibraryScanViewModel.h"
#include "platform/desktop/Presenter.h"

#include <QPointer>

LibraryPhotoDeletion::LibraryPhotoDeletion(FullLibraryScanViewModel& engine, Presenter& presenter, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_presenter(presenter)
{
    connect(&engine, &FullLibraryScanViewModel::photoRenamed, this,
            [this](const FullLibraryScanViewModel::RenameEvent& event) {
                followRename(event.oldIdentifier, event.newIdentifier);
            });
}

void LibraryPhotoDeletion::followRename(const QString& oldIdentifier, const QString& newIdentifier)
{
    // The entry is keyed by the identifier the user confirmed, which is the one requestDelete
    // still holds when it resumes.
    if (m_deleting.contains(oldIdentifier))
        m_renamed.insert(oldIdentifier, newIdentifier);
    // Renamed twice while it waited.
    for (QString& renamedTo : m_renamed) {
        // After A to B and then B to C, the entry for A must read C, so that the alert names the
        // photo as it is called now.
        if (renamedTo == oldIdentifier)
            renamedTo = newIdentifier;
    }
}

QCoro::Task<> LibraryPhotoDeletion::requestDelete(QString identifier)
{
    if (isDeleting(identifier))
        co_return;
    QPointer<LibraryPhotoDeletion> self(this);
    QPointer<FullLibraryScanViewModel> engine(&m_engine);

    AlertRequest confirmation;
    confirmation.title = QStringLiteral("Delete this photo?");
    confirmation.message = QStringLiteral("This moves it to the Trash. "
                                          "This can't be undone from within Trelvane.");
    confirmation.buttons = {QStringLiteral("Cancel"), QStringLiteral("Delete")};
    // These are indexes into the buttons above. Cancel is both the default and the cancel button,
    // and only answer 1 gets past the check below.
    confirmation.defaultButton = 0;
    confirmation.cancelButton = 0;
    confirmation.destructiveButton = 1;
    auto asking = m_presenter.present(confirmation);
    const int answer = co_await std::move(asking);
    // A second confirmation of the same photo may have been answered meanwhile.
    if (!self || !engine || answer != 1 || self->isDeleting(identifier))
        co_return;

    // Marked before the wait for the slot, so a photo still in the queue already refuses a second
    // request and has its renames followed.
    m_deleting.insert(identifier);
    emit deletingChanged(identifier);
    // Read while the photo still has this identifier; the rename message needs the old name later.
    const QString name = engine->displayName(identifier);

    auto waiting = engine->acquireDeleteSlot();
    auto slot = co_await std::move(waiting);
    using Outcome = FullLibraryScanViewModel::DeleteOutcome;
    // A photo renamed while this waited is not the one the user confirmed under its old name;
    // one that left the scan data otherwise (deleted elsewhere) is gone as asked.
    const QString renamedTo = self ? self->m_renamed.take(identifier) : QString();
    // Stays like this when the photo is no longer in the scan data, which ends the task without an
    // alert. The separate flag keeps photoDeleted from being emitted for a deletion that was not
    // carried out here.
    Outcome outcome = Outcome::deleted;
    bool removed = false;
    if (engine && renamedTo.isEmpty() && engine->scanData().assetInfo.contains(identifier)) {
        auto deleting = engine->deletePhoto(identifier);
        outcome = co_await std::move(deleting);
        // An outcome of alreadyGone counts as removed too, so that case both emits photoDeleted
        // and shows an alert.
        removed = outcome != Outcome::kept;
    }
    // Given back before any alert, so the next deletion does not wait for the user to close it.
    slot.release();
    QString reason = engine ? engine->statusText() : QString();
    if (engine && !renamedTo.isEmpty()) {
        outcome = Outcome::kept;
        reason = QStringLiteral("“%1” was renamed to “%2” while it waited to be deleted, so it was kept. "
                                "Delete it again under its new name if you still want it gone.")
                     .arg(name, engine->displayName(renamedTo));
    }

    // The deletion is settled by now; what follows touches members and signals, which need this
    // object alive.
    if (!self)
        co_return;
    m_deleting.remove(identifier);
    emit deletingChanged(identifier);
    if (removed)
        emit photoDeleted(identifier);
    if (outcome == Outcome::deleted)
        co_return;
    AlertRequest alert;
    alert.title = outcome == Outcome::alreadyGone ? QStringLiteral("Photo Already Gone")
                                                  : QStringLiteral("Couldn't Delete Photo");
    alert.message = reason;
    alert.buttons = {QStringLiteral("OK")};
    alert.cancelButton = 0;
    auto reporting = m_presenter.present(alert);
    co_await std::move(reporting);
}
