#pragma once

#include <QString>

#include <optional>

class Settings;

// The default export folder the user chose once in the settings: a folder bookmark under
// one user-defaults key and its path for display under another. Used on the main thread.
class ExportLocationStore {
public:
    ExportLocationStore(Settings& settings, QString bookmarkKey, QString displayPathKey);

    // The stored folder while it can still be opened; nothing when none is stored or it no
    // longer resolves. Nothing stored is removed, so a folder on an unmounted volume is tried
    // again next time. A stale bookmark is renewed, together with the display path.
    std::optional<QString> resolvedURL();

    // Where the folder picker opens: "Trelvane Exports" in the user's Pictures folder, or in
    // the home folder when there is no Pictures folder. Neither created nor stored.
    static QString defaultExportFolder();

private:
    Settings& m_settings;
    QString m_bookmarkKey;
    QString m_displayPathKey;
};
