#include "engine/FullLibraryScanViewModel.h"

#include "engine/FolderPaths.h"
#include "engine/SourceQuestions.h"
#include "platform/desktop/Presenter.h"
#include "services/records/PhotoIdentifier.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

// Removing a source takes its photos, their faces and the people on no other photo out of
// the data, with no undo: when named people would go, the user is asked first. A source's
// photos are the files below its own folder, so a source never takes those of another one
// that bears the same name, even while neither folder can be reached.

Q_LOGGING_CATEGORY(lcRemoval, "trelvane.engine.sources.removal")

QCoro::Task<> FullLibraryScanViewModel::removeFolderSource(FolderSource removed)
{
    const QSet<QString> photos = photosOfDepartedSource(removed.name, storedFolderOf(removed), removed.id);
    const QStringList named = SourceQuestions::namedPeopleOnlyOn(photos, m_scanData.faces, m_scanData.persons);
    if (named.isEmpty()) {
        removeSourceAndPhotos(removed);
        co_return;
    }
    // A second click while the question is up would ask again over it.
    if (m_sourcesBeingRemoved.contains(removed.id))
        co_return;
    if (!m_presenter) {
        qCWarning(lcRemoval) << "No presenter to ask before named people would go; the source stays";
        co_return;
    }
    m_sourcesBeingRemoved.insert(removed.id);
    QPointer<FullLibraryScanViewModel> self(this);
    const auto done = qScopeGuard([self, id = removed.id] {
        if (self)
            self->m_sourcesBeingRemoved.remove(id);
    });
    auto asking = m_presenter->present(SourceQuestions::remove(removed.name, int(photos.size()), named));
    const int answer = co_await asking;
    if (!self || answer != SourceQuestions::goAhead)
        co_return;
    // Reconnected or removed while the user read the question: it is not the source asked about.
    const auto current = std::find_if(m_folderSources.cbegin(), m_folderSources.cend(),
                                      [&](const FolderSource& source) { return source.id == removed.id; });
    if (current == m_folderSources.cend() || current->name != removed.name
        || current->bookmarkData != removed.bookmarkData) {
        qCInfo(lcRemoval) << "The source changed while the user was asked; nothing was removed";
        co_return;
    }
    removeSourceAndPhotos(*current);
}

void FullLibraryScanViewModel::removeSourceAndPhotos(const FolderSource& removedArgument)
{
    // A copy: the argument may be an element of the list changed below.
    const FolderSource removed = removedArgument;
    // The removed folder, looked up before its access entry goes.
    const QString removedFolder = storedFolderOf(removed);
    stopFolderAccess(removed.id);

    FolderSourceList sources = m_folderSources;
    sources.removeIf([&](const FolderSource& source) { return source.id == removed.id; });
    setFolderSources(std::move(sources));
    saveFolderSources();
    removeAssets(photosOfDepartedSource(removed.name, removedFolder, removed.id));
}

QSet<QString> FullLibraryScanViewModel::photosOfDepartedSource(const QString& label, const QString& folder,
                                                               const QUuid& departing) const
{
    // Folders of the same name share a label, and a folder may even be named like the
    // Photos library, so the label alone does not say which photos were this folder's: only
    // files below its folder go, and not those below a remaining folder of the same name.
    // When the label is the departed source's alone, every photo of it goes.
    QStringList remainingFolders;
    bool labelStillUsed = false;
    for (const FolderSource& source : m_folderSources) {
        if (source.name != label || source.id == departing)
            continue;
        labelStillUsed = true;
        if (const QString remaining = storedFolderOf(source); !remaining.isEmpty())
            remainingFolders.append(remaining);
    }

    QSet<QString> identifiers;
    for (auto it = m_scanData.assetInfo.cbegin(); it != m_scanData.assetInfo.cend(); ++it) {
        if (it->sourceLabel != label || PhotoIdentifier::kind(it.key()) != PhotoIdentifier::Kind::File)
            continue;
        const QString path = PhotoIdentifier::rest(it.key());
        if (labelStillUsed) {
            // A folder's photo it has lost track of (below neither folder) is kept: it may be
            // the other source's as well as this one's.
            if (!folder.isEmpty() && !FolderPaths::isInside(path, folder))
                continue;
            const bool kept = std::any_of(remainingFolders.cbegin(), remainingFolders.cend(),
                                          [&](const QString& remaining) { return FolderPaths::isInside(path, remaining); });
            if (kept)
                continue;
        }
        identifiers.insert(it.key());
    }
    return identifiers;
}
