#include "engine/FullLibraryScanViewModel.h"

#include "engine/EngineWorkers.h"
#include "engine/FolderAccess.h"
#include "engine/FolderPaths.h"
#include "engine/QuotedName.h"
#include "engine/ReconnectedPhotos.h"
#include "engine/SourceQuestions.h"
#include "platform/desktop/Presenter.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "services/folders/FolderScanService.h"
#include "services/records/PhotoIdentifier.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

// Reconnecting is what a user does to keep a folder's photos after the folder was renamed,
// moved or mounted elsewhere, so it keeps them: each photo found in the chosen folder, by
// its path below the folder or by its content, moves there with its faces and people, and
// the rest stay as missing photos of the source. When some are missing the user is asked
// first, since the next scan removes them.

Q_LOGGING_CATEGORY(lcReconnect, "trelvane.engine.reconnect")

namespace {

struct Findings {
    ReconnectedPhotos photos;
    QStringList namedPeopleLost; // named people whose every face is on a missing photo
};

} // namespace

QCoro::Task<> FullLibraryScanViewModel::reconnectFolderSource(QUuid sourceId)
{
    // A second reconnect of the same source would ask again over the first one's question.
    if (m_reconnectingSources.contains(sourceId))
        co_return;
    m_reconnectingSources.insert(sourceId);
    QPointer<FullLibraryScanViewModel> self(this);
    const auto done = qScopeGuard([self, sourceId] {
        if (self)
            self->m_reconnectingSources.remove(sourceId);
    });

    const auto chosen = co_await chooseBookmarkedFolder(std::nullopt);
    if (!self || !chosen)
        co_return;
    const auto sourceNow = [&]() -> std::optional<FolderSource> {
        for (const FolderSource& source : std::as_const(m_folderSources))
            if (source.id == sourceId)
                return source;
        return std::nullopt;
    };
    const std::optional<FolderSource> source = sourceNow();
    if (!source)
        co_return;
    const QString& folder = chosen->path;
    const QString oldName = source->name;
    const QString newName = FolderPaths::lastComponent(folder);
    if (!co_await mayReconnectTo(folder, *source) || !self)
        co_return;

    // The folder it had, looked up before its bookmark and access change: where its photos
    // were, even when it no longer resolves (the folder was renamed).
    QString oldFolder = storedFolderOf(*source);
    const QSet<QString> own = photosOfDepartedSource(oldName, oldFolder, sourceId);
    QList<ReconnectedPhotos::Photo> photos;
    QStringList paths;
    for (const QString& identifier : own) {
        const ScannedAssetInfo info = m_scanData.assetInfo.value(identifier);
        photos.append({identifier, info.duplicateHash, info.fileSizeBytes});
        paths.append(PhotoIdentifier::rest(identifier));
    }
    if (oldFolder.isEmpty())
        oldFolder = ReconnectedPhotos::folderHolding(paths, oldName);

    // Walking the folder and hashing files may take a while: a worker does it, on copies.
    const QString previousStatus = statusText();
    const QString lookingText = QStringLiteral("Looking for the photos of %1 in %2...").arg(quotedName(oldName), quotedName(newName));
    Findings findings;
    if (!photos.isEmpty()) {
        setStatusText(lookingText);
        std::shared_ptr<FolderScanService> walker = m_folderScanService;
        if (!walker)
            walker = std::make_shared<FolderScanService>();
        QSet<QString> known(m_scanData.assetInfo.keyBegin(), m_scanData.assetInfo.keyEnd());
        known.unite(m_scanData.scannedAssetIDs);
        QFuture<Findings> finding = QtConcurrent::run(
            &EngineWorkers::pool(), [photos, oldFolder, folder, known = std::move(known), walker, stop = m_workStop,
                                     faces = m_scanData.faces, persons = m_scanData.persons] {
                Findings found;
                found.photos = ReconnectedPhotos::find(photos, oldFolder, folder, known, *walker, stop);
                const QSet<QString> missing(found.photos.missing.cbegin(), found.photos.missing.cend());
                found.namedPeopleLost = SourceQuestions::namedPeopleOnlyOn(missing, faces, persons);
                return found;
            });
        findings = co_await finding;
        if (!self)
            co_return;
    }
    const auto restoreStatus = [&] {
        if (statusText() == lookingText)
            setStatusText(previousStatus);
    };

    if (!findings.photos.missing.isEmpty()) {
        if (!m_presenter) {
            qCWarning(lcReconnect) << "No presenter to ask before photos would go; the source stays as it was";
            restoreStatus();
            co_return;
        }
        auto asking = m_presenter->present(SourceQuestions::reconnect(
            oldName, newName, int(findings.photos.missing.size()), findings.namedPeopleLost));
        const int answer = co_await asking;
        if (!self)
            co_return;
        if (answer != SourceQuestions::goAhead) {
            restoreStatus();
            co_return;
        }
    }

    // The source may have gone or been reconnected elsewhere while the folder was read.
    // Another source may have been given the folder meanwhile too.
    std::optional<FolderSource> current = sourceNow();
    const std::optional<QUuid> holder = sourceOfFolder(folder);
    if (!current || current->name != oldName || current->bookmarkData != source->bookmarkData
        || (holder && *holder != sourceId)) {
        qCInfo(lcReconnect) << "The source changed while its new folder was read; nothing was changed";
        restoreStatus();
        co_return;
    }
    FolderSourceList sources = m_folderSources;
    for (FolderSource& stored : sources) {
        if (stored.id == sourceId) {
            stored.name = newName;
            stored.bookmarkData = chosen->bookmark;
        }
    }
    setFolderSources(std::move(sources));
    saveFolderSources();
    stopFolderAccess(sourceId);
    const int carried = carryPhotosOver(findings.photos, oldName, newName);
    if (m_folderAccess->startAccessing(folder)) {
        m_activeFolderAccess.insert(sourceId, folder);
        UuidSet reconnect = m_sourcesNeedingReconnect;
        reconnect.remove(sourceId);
        setSourcesNeedingReconnect(std::move(reconnect));
    }
    if (!photos.isEmpty() && statusText() == lookingText) {
        setStatusText(QStringLiteral("%1 reconnected: %2 of %3 photos found there.")
                          .arg(quotedName(newName), QString::number(carried), QString::number(photos.size())));
    }
}

QCoro::Task<bool> FullLibraryScanViewModel::mayReconnectTo(const QString& folder, const FolderSource& reconnecting)
{
    // Two sources of one folder would count its photos twice, and the next scan would take
    // the photos of one for the other's.
    const std::optional<QUuid> holder = sourceOfFolder(folder);
    if (!holder || *holder == reconnecting.id)
        co_return true;
    qCInfo(lcReconnect) << "The chosen folder already is another source; the source was not reconnected";
    if (!m_presenter)
        co_return false;
    auto telling = m_presenter->present(SourceQuestions::alreadyASource(folder, reconnecting.name));
    co_await telling;
    co_return false;
}

int FullLibraryScanViewModel::carryPhotosOver(const ReconnectedPhotos& found, const QString& oldName,
                                              const QString& newName)
{
    // Facts that changed since the folder was read belong to another photo now.
    const auto stillOfSource = [&](const QString& identifier) {
        const auto info = m_scanData.assetInfo.constFind(identifier);
        return info != m_scanData.assetInfo.cend() && info->sourceLabel == oldName;
    };
    QHash<QString, QString> moves;
    QStringList ofSource;
    for (auto it = found.found.cbegin(); it != found.found.cend(); ++it) {
        if (!stillOfSource(it.key()))
            continue;
        if (it.key() == it.value()) {
            ofSource.append(it.key());
        } else if (!m_scanData.assetInfo.contains(it.value()) && !m_scanData.scannedAssetIDs.contains(it.value())) {
            moves.insert(it.key(), it.value());
            ofSource.append(it.value());
        }
    }
    const int carried = int(ofSource.size());
    for (const QStringList* left : {&found.missing, &found.elsewhere}) {
        for (const QString& identifier : *left) {
            if (stillOfSource(identifier))
                ofSource.append(identifier);
        }
    }

    qint64 changes = 0;
    QSet<QUuid> touched;
    movePhotoRecords(moves, changes, touched);
    if (oldName != newName) {
        for (const QString& identifier : std::as_const(ofSource)) {
            auto info = m_scanData.assetInfo.find(identifier);
            if (info == m_scanData.assetInfo.end())
                continue;
            m_sourceTallies.factsChanged(identifier, &oldName, &newName, m_scanData.scannedAssetIDs.contains(identifier));
            info->sourceLabel = newName;
            ++changes;
        }
        carryEnabledLabel(oldName, newName);
    }
    if (changes == 0)
        return carried;
    scanDataDidChange(changes);
    // A scan holds the people's refreshes back; they must not name the old photos meanwhile.
    if (m_suppressPeopleRefresh)
        refreshPeople();
    saveScanData();
    qCInfo(lcReconnect).noquote() << QStringLiteral("Reconnected: %1 photo(s) found in the new folder, %2 missing, %3 elsewhere")
                                         .arg(carried)
                                         .arg(found.missing.size())
                                         .arg(found.elsewhere.size());
    return carried;
}

void FullLibraryScanViewModel::carryEnabledLabel(const QString& oldName, const QString& newName)
{
    // The photos were shown under the old name: under the new one they stay shown, and the
    // old name goes unless another source still bears it.
    if (!m_enabledSourceLabels.contains(oldName))
        return;
    LabelSet labels = m_enabledSourceLabels;
    labels.insert(newName);
    const bool stillBorne = std::any_of(m_folderSources.cbegin(), m_folderSources.cend(),
                                        [&](const FolderSource& source) { return source.name == oldName; });
    if (!stillBorne)
        labels.remove(oldName);
    writeEnabledSourceLabels(std::move(labels));
    emit enabledSourceLabelsChanged();
    ++m_scanRevision;
    m_peopleStale = true;
}
