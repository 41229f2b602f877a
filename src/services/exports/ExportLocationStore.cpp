/*
 * Turns a stored folder bookmark back into a usable path, refreshing the stored data when the
 * bookmark is stale, and works out where a folder picker should open. Nothing is kept between
 * calls but the two keys and a reference to the settings, which must outlive the object.
 */
#include "services/exports/ExportLocationStore.h"

#include "platform/bookmarks/FolderBookmark.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

ExportLocationStore::ExportLocationStore(Settings& settings, QString bookmarkKey, QString displayPathKey)
    : m_settings(settings), m_bookmarkKey(std::move(bookmarkKey)), m_displayPathKey(std::move(displayPathKey))
{
}

std::optional<QString> ExportLocationStore::resolvedURL()
{
    const std::optional<QByteArray> bookmark = m_settings.dataValue(m_bookmarkKey);
    if (!bookmark)
        return std::nullopt;
    const std::optional<FolderBookmark::Resolved> resolved = FolderBookmark::resolve(*bookmark);
    if (!resolved)
        return std::nullopt;
    // Path bookmarks need no access started; the folder is readable, as resolving checked.
    if (resolved->isStale) {
        // If renewing fails, both stored values stay as they are and the resolved path is still
        // returned.
        if (const std::optional<QByteArray> renewed = FolderBookmark::create(resolved->path)) {
            m_settings.setData(m_bookmarkKey, *renewed);
            m_settings.setString(m_displayPathKey, resolved->path);
        }
    }
    return resolved->path;
}

QString ExportLocationStore::defaultExportFolder()
{
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    // The first pictures location may be named without existing, so it is used only when it is a
    // folder.
    const bool hasPictures = !pictures.isEmpty() && QFileInfo(pictures.first()).isDir();
    const QString parent = hasPictures ? pictures.first() : QDir::homePath();
    return QDir(parent).filePath(QStringLiteral("Trelvane Exports"));
}
