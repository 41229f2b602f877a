#pragma once

#include "platform/async/CancellationToken.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class FolderScanService;

// Where the photos of a folder source are in the folder the source is reconnected to. A
// photo is found there at its path relative to the old folder, or as the image file with
// its content hash and size (the rule by which a scan's walk takes over a missing photo).
// What is not found is told apart by whether its file is still on disk: a missing one is
// what the next scan would remove.
struct ReconnectedPhotos {
    struct Photo {
        QString identifier;
        std::optional<QString> duplicateHash;
        std::optional<qint64> fileSize;
    };

    QHash<QString, QString> found; // old identifier -> identifier in the new folder (maybe the same)
    QStringList missing;           // not in the new folder, and no file at their path
    QStringList elsewhere;         // not in the new folder, but still on disk

    // Walks `newFolder` and hashes the files that may hold a photo not found by its path.
    // `oldFolder` may be empty when it cannot be located; `known` are identifiers the data
    // already holds, which no photo takes. Blocks: run it off the GUI thread.
    static ReconnectedPhotos find(const QList<Photo>& photos, const QString& oldFolder, const QString& newFolder,
                                  const QSet<QString>& known, const FolderScanService& walker,
                                  const CancellationToken& stop);

    // The folder that held these files: the closest one above all of them that bears the
    // source's name. Empty when none does.
    static QString folderHolding(const QStringList& paths, const QString& folderName);
};
