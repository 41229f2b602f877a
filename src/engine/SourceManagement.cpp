/*
 * Answers questions about photos by source label, lets the user add folder sources or turn them on
 * and off, and clears all scan data. Adding a folder goes from the chooser through a bookmark to a
 * search for a source of the same folder, and only a folder without one gets a new entry. Edits
 * are made on a copy of the source list, which is handed to setFolderSources() before
 * saveFolderSources() is called.
 */
#include "engine/FullLibraryScanViewModel.h"

#include "engine/FolderAccess.h"
#include "engine/FolderPaths.h"
#include "platform/async/Discard.h"
#include "platform/desktop/FolderChooser.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "services/folders/FolderScanService.h"
#include "services/images/ImageCache.h"
#include "services/records/PhotoIdentifier.h"
#include "services/storage/PersistenceStore.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSources, "trelvane.engine.sources")

namespace {

const QString couldNotSaveAccess = QStringLiteral("Could not save access to that folder. Try again.");

} // namespace

int FullLibraryScanViewModel::photoCount(const QString& sourceLabel) const
{
    // A disabled source counts as empty here even if records of it are still held.
    if (!m_enabledSourceLabels.contains(sourceLabel))
        return 0;
    return sourceTallies().photos(sourceLabel);
}

QStringList FullLibraryScanViewModel::photoIdentifiers(const QString& sourceLabel) const
{
    if (!m_enabledSourceLabels.contains(sourceLabel))
        return {};
    return sortedPhotoIdentifiers(m_scanData.assetInfo, sourceLabel);
}

// Walks every record and then sorts the matches, so the cost grows with the whole library, not
// just with this source.
QStringList FullLibraryScanViewModel::sortedPhotoIdentifiers(const QHash<QString, ScannedAssetInfo>& assetInfo,
                                                             const QString& sourceLabel)
{
    QList<std::pair<QString, std::optional<Date>>> photos;
    for (auto it = assetInfo.cbegin(); it != assetInfo.cend(); ++it) {
        if (it->sourceLabel == sourceLabel)
            photos.append({it.key(), it->captureDate});
    }
    // Newest first; an undated photo counts as the earliest possible date. Equal dates fall
    // back to the identifier, so the order does not follow the hash's and stays put between
    // refreshes.
    std::sort(photos.begin(), photos.end(), [](const auto& a, const auto& b) {
        // Comparing the optionals first leaves two dates or exactly one when they differ, so
        // neither is read while empty. Photos b (2024), a (undated) and c (2024) come out as b, c,
        // a.
        if (a.second != b.second) {
            if (!a.second || !b.second)
                return a.second.has_value();
            return *a.second > *b.second;
        }
        return a.first < b.first;
    });
    QStringList result;
    result.reserve(photos.size());
    for (const auto& photo : std::as_const(photos))
        result.append(photo.first);
    return result;
}

QStringList FullLibraryScanViewModel::librarySourceLabels() const
{
    // A label must be both enabled and carried by the tallies to be listed, so an enabled source
    // that the tallies do not carry is left out.
    const QSet<QString> carried = m_sourceTallies.carriedLabels();

    QStringList labels;
    const QString photosLabel = PhotoIdentifier::photosLibrarySourceLabel.toString();
    if (m_enabledSourceLabels.contains(photosLabel) && carried.contains(photosLabel))
        labels.append(photosLabel);
    for (const FolderSource& source : m_folderSources) {
        // Two sources of one name, or a folder named like the photo library's label, give a single
        // entry.
        if (source.isEnabled && !labels.contains(source.name) && carried.contains(source.name))
            labels.append(source.name);
    }
    return labels;
}

double FullLibraryScanViewModel::scanProgress() const
{
    // The total is tested first to avoid dividing by zero, and the cap holds the result at 1.0 if
    // more was scanned than expected, such as 12 of 10.
    if (m_totalToScan > 0)
        return std::min(1.0, double(m_scannedCount) / double(m_totalToScan));
    // Without a total, a past scan reads as complete and no scan at all as not begun.
    return m_lastScanDate ? 1.0 : 0.0;
}

// An empty result can mean no chooser, no choice, a view model that is gone or a failed bookmark;
// only the last sets the status text.
QCoro::Task<std::optional<FullLibraryScanViewModel::BookmarkedFolder>>
FullLibraryScanViewModel::chooseBookmarkedFolder(std::optional<QString> startingAt)
{
    if (!m_folderChooser) {
        qCWarning(lcSources) << "No folder chooser; cannot ask for a folder";
        co_return std::nullopt;
    }
    // The view model can be destroyed while the dialog is open, so after the wait no member may be
    // touched until this pointer has been checked.
    QPointer<FullLibraryScanViewModel> self(this);
    const std::optional<QString> chosen = co_await m_folderScanService->chooseFolder(*m_folderChooser, std::move(startingAt));
    if (!self || !chosen)
        co_return std::nullopt;
    BookmarkedFolder folder;
    folder.path = QDir::cleanPath(*chosen);
    const auto bookmark = m_folderAccess->makeBookmark(folder.path);
    if (!bookmark) {
        setStatusText(couldNotSaveAccess);
        co_return std::nullopt;
    }
    folder.bookmark = *bookmark;
    co_return folder;
}

void FullLibraryScanViewModel::stopFolderAccess(const QUuid& sourceId)
{
    const auto active = m_activeFolderAccess.constFind(sourceId);
    if (active == m_activeFolderAccess.cend())
        return;
    // The path is copied out first because erasing the entry invalidates the iterator it is read
    // through.
    const QString folder = *active;
    m_activeFolderAccess.erase(active);
    m_folderAccess->stopAccessing(folder);
}

namespace {

// A folder's one spelling: links resolved, so a folder reached through a link or as "x/../x"
// is still recognised. A folder that cannot be resolved keeps its clean path.
QString canonicalFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

} // namespace

// Both sides are resolved at the time of the call, so a link and its target match as one folder.
// Sources with no stored folder are passed over, and the first match in list order wins.
std::optional<QUuid> FullLibraryScanViewModel::sourceOfFolder(const QString& folder) const
{
    const QString wanted = canonicalFolder(folder);
    for (const FolderSource& source : m_folderSources) {
        const QString existing = storedFolderOf(source);
        if (!existing.isEmpty() && canonicalFolder(existing) == wanted)
            return source.id;
    }
    return std::nullopt;
}

QCoro::Task<> FullLibraryScanViewModel::addFolderSource(std::optional<QString> categoryKey,
                                                        std::optional<QString> startingAt)
{
    // A value here also means that the view model outlived the dialog; if it did not, the result
    // is empty and the coroutine ends without using a member.
    const auto chosen = co_await chooseBookmarkedFolder(std::move(startingAt));
    if (!chosen)
        co_return;
    const QString& folder = chosen->path;
    // A second source of the same folder would count every photo twice; choosing the folder
    // again means the user wants it scanned, so its source is turned on.
    if (const auto existing = sourceOfFolder(folder)) {
        // Only the enabled flag changes: the existing source keeps its own bookmark and category,
        // and the ones from this call are dropped.
        setFolderSource(*existing, true);
        co_return;
    }
    FolderSource source;
    source.id = QUuid::createUuid();
    source.name = FolderPaths::lastComponent(folder);
    source.bookmarkData = chosen->bookmark;
    source.categoryKey = std::move(categoryKey);
    source.isEnabled = true;
    FolderSourceList sources = m_folderSources;
    sources.append(source);
    // The save call takes no list, so the new one has to be in place before it.
    setFolderSources(std::move(sources));
    saveFolderSources();
    // The folder is recorded only if access really started, so stopFolderAccess() later ends just
    // what was begun.
    if (m_folderAccess->startAccessing(folder))
        m_activeFolderAccess.insert(source.id, folder);
}

void FullLibraryScanViewModel::setFolderSource(QUuid sourceId, bool enabled)
{
    FolderSourceList sources = m_folderSources;
    for (FolderSource& source : sources) {
        // An id that matches no source changes nothing and saves nothing.
        if (source.id != sourceId)
            continue;
        source.isEnabled = enabled;
        setFolderSources(std::move(sources));
        saveFolderSources();
        // The loop must end here, since the list it runs over has just been moved away.
        return;
    }
}

// Clears what scans produced, but leaves the folder sources and their enabled flags as they are.
void FullLibraryScanViewModel::resetAllScanData()
{
    m_persistenceStore->removeFileQueued();
    // A large library's records take a while to free: a worker does it.
    Discard::offGuiThread(std::exchange(m_scanData, LibraryScanData{}));
    // The exchange leaves an empty member behind at once, so scanDataDidChange() below already
    // finds both the records and the tallies cleared.
    Discard::offGuiThread(std::exchange(m_sourceTallies, SourceTallies()));
    scanDataDidChange();
    m_duplicateGroupsCache.clear();
    // Groupings under way or scheduled belong to the data just cleared.
    ++m_resetRevision;
    m_similarWarmUpScheduled = false;
    if (m_duplicateSummary) {
        m_duplicateSummary.reset();
        emit duplicateSummaryChanged();
    }
    ImageCache::shared().removeAllObjects();
    // The date has to go along with the counters: with a total of 0, scanProgress() would still
    // return 1.0 while a date is set. The stored copy is removed too, so that it does not outlast
    // the data.
    m_lastScanDate.reset();
    emit lastScanDateChanged();
    m_settings->remove(SettingsKeys::lastScanDate);
    // Progress of an earlier scan would otherwise still show after the reset.
    m_scannedCount = 0;
    emit scannedCountChanged();
    m_totalToScan = 0;
    emit totalToScanChanged();
    setStatusText(QStringLiteral("All scan data cleared."));
}
