/*
 * Asks how to delete a person's group and does it, making sure that photos go to the Trash only on
 * figures the user has seen. run() counts, shows the alert built from that count, and after the
 * answer checks whether the figures still hold. If they do not, it goes round again with a new
 * alert.
 */
#include "people/PersonGroupDeletion.h"

#include "engine/FullLibraryScanViewModel.h"
#include "people/PeopleTexts.h"

namespace {

// Returns a copy, which stays valid when the engine's list changes, or nothing if the person is no
// longer there.
std::optional<PersonRecord> currentRecord(const FullLibraryScanViewModel& engine, const QUuid& id)
{
    for (const PersonRecord& person : engine.people()) {
        if (person.id == id)
            return person;
    }
    return std::nullopt;
}

} // namespace

PersonGroupDeletion::Pending PersonGroupDeletion::count(const FullLibraryScanViewModel& engine,
                                                        const PersonRecord& person)
{
    QStringList photos = engine.photoIdentifiers(person.id);
    // The shared count has to be taken before the list is moved into the result.
    const int shared = engine.photosWithOtherPeopleCount(person.id, photos);
    return {person, std::move(photos), shared};
}

AlertRequest PersonGroupDeletion::alert(const Pending& pending)
{
    AlertRequest request;
    request.title = PeopleTexts::groupDeleteTitle(pending.person.name);
    request.message = PeopleTexts::groupDeleteMessage(pending.photoCount(), pending.sharedCount);
    // The order must match the removeGroupOnly, moveToTrash and cancel constants, because run()
    // compares the answer with them.
    request.buttons = {QStringLiteral("Remove Group Only"), PeopleTexts::groupDeleteTrashButton(pending.photoCount()),
                       QStringLiteral("Cancel")};
    // Return must not remove anything.
    request.defaultButton = cancel;
    request.cancelButton = cancel;
    request.destructiveButton = moveToTrash;
    return request;
}

// The result holds a message only if some photos failed to be deleted. Cancelling, a vanished
// person or engine, and full success all give an empty one.
QCoro::Task<std::optional<QString>> PersonGroupDeletion::run(QPointer<FullLibraryScanViewModel> engine,
                                                             Presenter& presenter, PersonRecord person)
{
    while (engine) {
        const Pending pending = count(*engine, person);
        // Both are noted before the alert opens, so a change made while it is showing can be
        // noticed.
        const qint64 countedAt = engine->scanRevision();
        const auto countedVisible = engine->enabledSourceLabels();
        auto asking = presenter.present(alert(pending));
        const int answer = co_await asking;
        if (!engine || (answer != removeGroupOnly && answer != moveToTrash))
            co_return std::nullopt;
        const std::optional<PersonRecord> current = currentRecord(*engine, person.id);
        if (!current)
            co_return std::nullopt;
        // Removing the group alone does not depend on the figures, so it comes before the recount.
        if (answer == removeGroupOnly) {
            engine->deletePerson(person.id);
            co_return std::nullopt;
        }
        // The counts follow from the scan data and the enabled sources alone; with neither
        // changed they stand, and counting again would be another pass over every face.
        if (engine->scanRevision() != countedAt || engine->enabledSourceLabels() != countedVisible) {
            const Pending now = count(*engine, *current);
            // The lists themselves are compared, so 12 photos with one exchanged for another also
            // lead to a new question. If a scan changed nothing for this person, the deletion goes
            // ahead.
            if (now.photoIdentifiers != pending.photoIdentifiers || now.sharedCount != pending.sharedCount) {
                // Taking the current record lets the next alert show a name changed in the
                // meantime.
                person = *current;
                continue;
            }
        }
        auto deleting = engine->deletePersonAndPhotos(person.id);
        const FullLibraryScanViewModel::DeleteCounts counts = co_await deleting;
        // Photos already gone are taken off the figure: with 10 removed, 2 of them already gone,
        // the message is given 8.
        if (counts.failed > 0)
            co_return PeopleTexts::groupDeleteResult(counts.removed - counts.alreadyGone, counts.summary);
        co_return std::nullopt;
    }
    co_return std::nullopt;
}
