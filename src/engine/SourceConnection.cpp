/*
 * Works out whether a folder or photo is out of reach, and which source or unplugged drive to name
 * for it. The free functions judge the paths, remembered mount points and mount test handed to
 * them; the view model's methods supply those from the settings and the folder scan service. For a
 * photo the order matters: an existing file ends the search, then a source that needs reconnecting
 * is named, and an unplugged drive is looked for last.
 */
#include "engine/SourceConnection.h"

#include "engine/FolderAccess.h"
#include "engine/FolderPaths.h"
#include "engine/FullLibraryScanViewModel.h"
#include "engine/QuotedName.h"
#include "engine/SourceMountPoints.h"
#include "services/folders/FolderScanService.h"
#include "services/records/PhotoIdentifier.h"

#include <QDir>
#include <QFileInfo>

namespace SourceConnection {

// QDir also gives an empty listing for a missing or unreadable folder, so a true answer means an
// unplugged drive only if the caller already knows that the folder opens.
bool isUnpluggedDriveFolder(const QString& folder, const QSet<QString>& rememberedMountPoints,
                            const MountTest& isMountPoint)
{
    // The set is searched by exact text, so "/mnt/usb/" has to become "/mnt/usb" to match.
    const QString clean = QDir::cleanPath(folder);
    if (!rememberedMountPoints.contains(clean) || isMountPoint(clean))
        return false;
    // Something there that the walk would list means the folder is in use as it is.
    return QDir(clean).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty();
}

std::optional<QString> unpluggedDriveHolding(const QString& path, const QSet<QString>& rememberedMountPoints,
                                             const MountTest& isMountPoint)
{
    std::optional<QString> innermost;
    for (const QString& mountPoint : rememberedMountPoints) {
        // Mount points that hold one path are nested in each other, so the set's order does not
        // matter: for /mnt/a/b/p.jpg, with /mnt/a and /mnt/a/b both unplugged, /mnt/a/b wins
        // whichever comes first.
        if (!FolderPaths::isInside(path, mountPoint) || (innermost && !FolderPaths::isInside(mountPoint, *innermost)))
            continue;
        if (!isMountPoint(mountPoint))
            innermost = mountPoint;
    }
    return innermost;
}

QString notConnected(const QString& name)
{
    return quotedName(name) + QStringLiteral(" is not connected");
}

} // namespace SourceConnection

// ---- the engine's answers ----------------------------------------------------------------

SourceConnection::MountTest FullLibraryScanViewModel::mountTest() const
{
    return [service = m_folderScanService](const QString& folder) { return service->isMountPoint(folder); };
}

bool FullLibraryScanViewModel::isUnpluggedDriveFolder(const QString& folder) const
{
    return SourceConnection::isUnpluggedDriveFolder(folder, SourceMountPoints::load(*m_settings), mountTest());
}

std::optional<SourceConnection::Absence> FullLibraryScanViewModel::folderAbsence(const QUuid& sourceId) const
{
    // The reconnect set alone decides whether a source is absent; m_folderAbsences only adds the
    // reason, and a source without one counts as unreachable.
    if (!m_sourcesNeedingReconnect.contains(sourceId))
        return std::nullopt;
    return m_folderAbsences.value(sourceId, SourceConnection::Absence::unreachable);
}

std::optional<QString> FullLibraryScanViewModel::notConnectedDriveOf(const QString& identifier) const
{
    if (PhotoIdentifier::kind(identifier) != PhotoIdentifier::Kind::File)
        return std::nullopt;
    const QString path = PhotoIdentifier::rest(identifier);
    if (QFileInfo::exists(path))
        return std::nullopt;
    const auto info = m_scanData.assetInfo.constFind(identifier);
    if (info != m_scanData.assetInfo.cend()) {
        // Its source cannot be opened: it is the source that is away, not the file.
        for (const FolderSource& source : m_folderSources) {
            // Records carry a source's name, not its id, and two sources may share a name, so the
            // folder check below tells them apart. When the folder is unknown, the name has to do.
            if (source.name != info->sourceLabel || !m_sourcesNeedingReconnect.contains(source.id))
                continue;
            const QString folder = folderOf(source);
            if (folder.isEmpty() || FolderPaths::isInside(path, folder))
                return source.name;
        }
    }
    // A drive mounted inside a source, or at a source's folder that still opens.
    if (const auto drive = SourceConnection::unpluggedDriveHolding(path, SourceMountPoints::load(*m_settings), mountTest()))
        return FolderPaths::lastComponent(*drive);
    // Also the answer for a file that is simply missing, so an empty result does not mean that the
    // photo exists.
    return std::nullopt;
}

const QStringList& FullLibraryScanViewModel::lastScanSkippedSources() const
{
    return m_lastScanSkippedSources;
}

void FullLibraryScanViewModel::setLastScanSkippedSources(QStringList names)
{
    if (names == m_lastScanSkippedSources)
        return;
    m_lastScanSkippedSources = std::move(names);
    emit lastScanSkippedSourcesChanged();
}

QStringList FullLibraryScanViewModel::unreachableEnabledSourceNames() const
{
    QStringList names;
    for (const FolderSource& source : m_folderSources) {
        // Sources sharing a name are listed once, in source order.
        if (source.isEnabled && m_sourcesNeedingReconnect.contains(source.id) && !names.contains(source.name))
            names.append(source.name);
    }
    return names;
}
