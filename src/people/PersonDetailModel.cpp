/*
 * Keeps one person's photo list and name for a sheet and carries out the changes asked for there.
 * Renames and deletions go to the engine, the local copy is adjusted, and changed() tells the view
 * to read it again. The deletion is a coroutine that can outlive this object, so after each wait
 * it checks its weak pointers before touching the model or the engine.
 */
#include "people/PersonDetailModel.h"

#include "engine/FullLibraryScanViewModel.h"
#include "people/PeopleTexts.h"
#include "platform/desktop/Presenter.h"

#include <utility>

namespace {

// The strings are taken by value so that the coroutine owns them while it is suspended. The
// presenter is a reference and has to outlive the alert.
QCoro::Task<> report(Presenter& presenter, QString title, QString message)
{
    AlertRequest alert;
    alert.title = std::move(title);
    alert.message = std::move(message);
    alert.cancelButton = 0;
    auto showing = presenter.present(alert);
    co_await showing;
}

} // namespace

PersonDetailModel::PersonDetailModel(FullLibraryScanViewModel& engine, Presenter& presenter, PersonRecord person,
                                     QStringList identifiers, QObject* parent)
    : QObject(parent)
    , m_engine(&engine)
    , m_presenter(presenter)
    , m_person(std::move(person))
    , m_displayName(m_person.name)
    , m_photos(std::move(identifiers))
{
    connect(&engine, &FullLibraryScanViewModel::photoRenamed, this,
            [this](const FullLibraryScanViewModel::RenameEvent& event) {
                if (m_photos.applyRename(event.oldIdentifier, event.newIdentifier))
                    emit changed();
            });
}

void PersonDetailModel::rename(const QString& name)
{
    if (m_engine)
        m_engine->renamePerson(m_person.id, name);
    // Only the shown name changes; m_person stays the record the sheet was opened with.
    m_displayName = name;
    emit changed();
}

QCoro::Task<> PersonDetailModel::requestDelete(QString identifier)
{
    if (m_isDeleting)
        co_return;
    // Once the coroutine has waited, this object may be gone, so the presenter is fetched now and
    // members are reached only after checking self.
    QPointer<PersonDetailModel> self(this);
    Presenter& presenter = m_presenter;
    AlertRequest confirm;
    confirm.title = PeopleTexts::deletePhotoTitle;
    confirm.message = PeopleTexts::deletePhotoMessage;
    confirm.buttons = {QStringLiteral("Cancel"), QStringLiteral("Delete")};
    confirm.defaultButton = 0;
    confirm.cancelButton = 0;
    confirm.destructiveButton = 1;
    auto asking = presenter.present(confirm);
    const int answer = co_await asking;
    // m_isDeleting is set only after the confirmation, so a second request may have been confirmed
    // while this alert was open; hence the repeated check.
    if (!self || answer != 1 || m_isDeleting || !m_engine)
        co_return;

    m_isDeleting = true;
    emit changed();
    QPointer<FullLibraryScanViewModel> engine = m_engine;
    using Outcome = FullLibraryScanViewModel::DeleteOutcome;
    Outcome outcome = Outcome::kept;
    {
        auto acquiring = engine->acquireDeleteSlot();
        // The slot lives to the end of this block, so it covers the deletion and is given up
        // before an alert is shown.
        const FullLibraryScanViewModel::DeleteSlot slot = co_await acquiring;
        if (!engine)
            co_return;
        auto deleting = engine->deletePhoto(identifier);
        outcome = co_await deleting;
    }
    if (outcome == Outcome::kept && engine) {
        // A QCoro task starts running when called, so the alert is requested with the present
        // status text. It is awaited only after the flag is cleared, which keeps the sheet from
        // staying busy until the user answers.
        auto reporting = report(presenter, PeopleTexts::deletePhotoFailedTitle, engine->statusText());
        if (self) {
            m_isDeleting = false;
            emit changed();
        }
        co_await reporting;
        co_return;
    }
    const QString goneNotice = outcome == Outcome::alreadyGone && engine ? engine->statusText() : QString();
    if (self) {
        m_isDeleting = false;
        // An outcome of kept gets this far only if the engine is gone, and the photo then stays in
        // the list.
        if (outcome != Outcome::kept)
            m_photos.markDeleted(identifier);
        emit changed();
    }
    if (!goneNotice.isEmpty()) {
        auto reporting = report(presenter, PeopleTexts::photoAlreadyGoneTitle, goneNotice);
        co_await reporting;
    }
}
