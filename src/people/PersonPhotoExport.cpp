/*
 * Finds a destination folder and hands the person's photos to the engine, asking the user only
 * when no stored folder resolves.
 */
#include "people/PersonPhotoExport.h"

#include "engine/FullLibraryScanViewModel.h"
#include "people/PeopleTexts.h"
#include "platform/desktop/FolderChooser.h"
#include "platform/settings/SettingsKeys.h"
#include "services/exports/ExportLocationStore.h"

QCoro::Task<> exportPersonPhotos(QPointer<FullLibraryScanViewModel> engine, Settings& settings,
                                 FolderChooser& chooser, PersonRecord person)
{
    // The null check comes first, as the other two conditions go through the engine.
    if (!engine || engine->exportingPersonID() || engine->photoIdentifiers(person.id).isEmpty())
        co_return;
    ExportLocationStore store(settings, QString::fromLatin1(SettingsKeys::defaultExportLocationBookmark),
                              QString::fromLatin1(SettingsKeys::defaultExportLocationPath));
    // Nothing is awaited on this path, so the engine checked above is still there.
    if (const std::optional<QString> folder = store.resolvedURL()) {
        engine->exportPhotos(person, *folder, {});
        co_return;
    }
    FolderChooserRequest request;
    request.prompt = PeopleTexts::exportChooserPrompt;
    request.message = PeopleTexts::exportChooserMessage(person.name);
    request.canCreateFolders = true;
    auto choosing = chooser.chooseFolder(request);
    // The engine may be destroyed while the chooser is open; the QPointer is then null and the
    // chosen folder is dropped.
    const std::optional<QString> chosen = co_await choosing;
    // The engine refuses the export itself when another one started meanwhile.
    if (chosen && engine)
        engine->exportPhotos(person, *chosen, {});
}
