#include "library/LibraryPhotoDeletion.h"

#include "engine/FullLibraryScanViewModel.h"
#include "platform/desktop/Presenter.h"

#include <QPointer>

LibraryPhotoDeletion::LibraryPhotoDeletion(FullLibraryScanViewModel& engine, Presenter& presenter, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_presenter(presenter)
{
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
    confirmation.defaultButton = 0;
    confirmation.cancelButton = 0;
    confirmation.destructiveButton = 1;
    auto asking = m_presenter.present(confirmation);
    const int answer = co_await std::move(asking);
    // A second confirmation of the same photo may have been answered meanwhile.
    if (!self || !engine || answer != 1 || self->isDeleting(identifier))
        co_return;

    m_deleting.insert(identifier);
    emit deletingChanged(identifier);

    auto waiting = engine->acquireDeleteSlot();
    auto slot = co_await std::move(waiting);
    bool deleted = true;
    // A photo that left the scan data while this waited (deleted elsewhere, renamed) is
    // skipped without a word.
    if (engine && engine->scanData().assetInfo.contains(identifier)) {
        auto deleting = engine->deletePhoto(identifier);
        deleted = co_await std::move(deleting);
    }
    slot.release();
    const QString reason = engine ? engine->statusText() : QString();

    if (!self)
        co_return;
    m_deleting.remove(identifier);
    emit deletingChanged(identifier);
    if (deleted)
        co_return;
    AlertRequest failure;
    failure.title = QStringLiteral("Couldn't Delete Photo");
    failure.message = reason;
    failure.buttons = {QStringLiteral("OK")};
    failure.cancelButton = 0;
    auto reporting = m_presenter.present(failure);
    co_await std::move(reporting);
}
