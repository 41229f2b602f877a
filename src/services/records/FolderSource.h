#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

// A folder the user added for scanning. The name is the folder's last path component when
// it was added or reconnected, and is also the source label of every photo found in it.
struct FolderSource {
    QUuid id;
    QString name;
    QByteArray bookmarkData; // see platform/bookmarks
    std::optional<QString> categoryKey = std::nullopt;
    bool isEnabled = true;

    friend bool operator==(const FolderSource&, const FolderSource&) = default;
};
