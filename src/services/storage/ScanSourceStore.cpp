/*
 * Passes the list of folder sources through JSON on its way to and from one settings key, and
 * tells the caller about neither a failed decode nor a failed encode.
 */
#include "services/storage/ScanSourceStore.h"

#include "platform/settings/Settings.h"
#include "services/records/RecordJson.h"

ScanSourceStore::ScanSourceStore(Settings& settings, QString defaultsKey)
    : m_settings(settings), m_defaultsKey(std::move(defaultsKey))
{
}

QList<FolderSource> ScanSourceStore::load() const
{
    const std::optional<QByteArray> stored = m_settings.dataValue(m_defaultsKey);
    if (!stored)
        return {};
    // Not const, so that the decoded list can be moved out below.
    JsonResult<QList<FolderSource>> decoded = decodeJson<QList<FolderSource>>(*stored);
    return decoded ? std::move(*decoded.value) : QList<FolderSource>();
}

void ScanSourceStore::save(const QList<FolderSource>& sources)
{
    const JsonResult<QByteArray> encoded = encodeJson(sources);
    if (encoded)
        m_settings.setData(m_defaultsKey, *encoded.value);
}
