#pragma once

#include <QList>
#include <QString>

#include <optional>

// The three folder kinds the dashboard suggests as scan sources. A folder source added from
// one of them carries its key, which is how the card finds it again.
struct QuickSourceCategory {
    QString key;        // stored in FolderSource::categoryKey
    QString assetIcon;  // the application's picture of this kind
    QString title;      // the placeholder's name while no folder has this key

    // Where the folder chooser starts for this kind: the user's Documents folder, the home
    // folder, or the folder removable drives are mounted in (`volumesRoot`). Nothing when
    // there is no such place.
    std::optional<QString> suggestedDirectory(const QString& volumesRoot) const;

    // Documents, home, external drive, in display order.
    static const QList<QuickSourceCategory>& all();
};
