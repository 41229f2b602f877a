#pragma once

#include "platform/core/Date.h"

#include <QHash>
#include <QString>

#include <optional>

// Remembers each library file's creation date against the file's size and modification
// time, so a listing reads EXIF only for files that are new or changed since the last one.
// Kept in one small binary file in the data folder, written atomically; a file that cannot
// be read (missing, damaged, another library's) just means starting afresh. Not thread-safe.
class CaptureDateIndex {
public:
    struct Stamp {
        qint64 size = 0;
        qint64 modifiedNanoseconds = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    CaptureDateIndex(QString indexFilePath, QString libraryRoot);

    // The remembered date when the file is unchanged since it was recorded.
    std::optional<Date> lookup(const QString& relativePath, Stamp stamp);
    void record(const QString& relativePath, Stamp stamp, Date date);
    // Forgets every file not in `present` (taken by a full listing).
    void retainOnly(const QHash<QString, Stamp>& present);
    // Writes the index when it changed. False, with a log line, when it could not be written.
    bool saveIfChanged();

    qsizetype size() const { return m_entries.size(); }

private:
    struct Entry {
        Stamp stamp;
        Date date;
    };
    void loadOnce();

    QString m_path;
    QString m_root;
    bool m_loaded = false;
    bool m_changed = false;
    QHash<QString, Entry> m_entries;
};

// The EXIF capture date (DateTimeOriginal, with its offset when the file gives one, else in
// local time), or nothing when the file has none or cannot be read. Any thread.
std::optional<Date> readExifCaptureDate(const QString& path);
