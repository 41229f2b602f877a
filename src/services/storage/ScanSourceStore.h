#pragma once

#include "services/records/FolderSource.h"

#include <QList>
#include <QString>

class Settings;

// Keeps the list of folder sources, in the order they were added, as binary data (the
// UTF-8 bytes of a JSON array) under one user-defaults key. A missing or undecodable value
// loads as an empty list, silently, and stays stored until the next save replaces it.
// Used on the main thread only.
class ScanSourceStore {
public:
    ScanSourceStore(Settings& settings, QString defaultsKey);

    QList<FolderSource> load() const;
    // Replaces the stored list; a list that cannot be encoded leaves the old value stored.
    void save(const QList<FolderSource>& sources);

    const QString& defaultsKey() const { return m_defaultsKey; }

private:
    Settings& m_settings;
    QString m_defaultsKey;
};
