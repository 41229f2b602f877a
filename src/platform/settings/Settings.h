#pragma once

#include "platform/core/Date.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QObject;
class QSettings;

// Typed user defaults over an INI file. The INI backend loses types, so every value is
// written with a type tag and read back exactly; a getter returns nothing both for a
// missing key and for a value of another type, and contains() tells the two apart.
// Changes reach the file from a worker soon after they are made; sync() writes at once.
// A write that fails (a full disk, a read-only file or folder) is handed to the
// write-failure handler; the changes stay in memory and go with the next write.
class Settings {
public:
    // The standard store: ~/.config/Trelvane/Trelvane.ini (XDG_CONFIG_HOME honoured).
    Settings();
    // A store in a file of its own, for tests and tools.
    explicit Settings(const QString& filePath);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    bool contains(const QString& key) const;
    void remove(const QString& key);
    void sync();
    QString filePath() const;

    // Called with the file's path after each write that fails, on the thread that wrote
    // (a worker, or sync()'s caller); an empty handler removes it. The handler must return
    // quickly: a handler being removed is never called afterwards, so it runs under a lock.
    using WriteFailureHandler = std::function<void(const QString& filePath)>;
    void setWriteFailureHandler(WriteFailureHandler handler);
    // The last write that failed, while none after it went through; `run` rises with each
    // failure that follows a write that went through, so failures in a row share it.
    struct WriteFailure {
        QString filePath;
        QString systemReason; // why the file cannot be written, as far as the system says
        qint64 run = 0;
    };
    std::optional<WriteFailure> writeFailure() const;
    // Writes the changes on the settings' worker after the writes asked before; finishes
    // once that write is done, whichever way it went (writeFailure() says).
    QFuture<void> writeInBackground();

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> intValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<Date> dateValue(const QString& key) const;

    bool boolValue(const QString& key, bool fallback) const { return boolValue(key).value_or(fallback); }
    double doubleValue(const QString& key, double fallback) const { return doubleValue(key).value_or(fallback); }
    QString stringValue(const QString& key, const QString& fallback) const { return stringValue(key).value_or(fallback); }

    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setData(const QString& key, const QByteArray& value);
    void setDate(const QString& key, Date value);

private:
    std::optional<QString> tagged(const QString& key, QLatin1StringView tag) const;
    void setTagged(const QString& key, QLatin1StringView tag, const QString& payload);
    void writeSoon();
    struct Writes;
    static void writeFile(const QString& path, Writes& writes);

    // Shared with the write jobs, which may outlive the store.
    struct Writes {
        std::atomic<bool> queued = false;
        std::mutex lock; // guards the three below
        WriteFailureHandler onFailure;
        std::optional<WriteFailure> failure;
        qint64 failureRuns = 0;
        void checked(const QSettings& written);
    };

    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QObject> m_ownWritesHeld;
    std::shared_ptr<Writes> m_writes = std::make_shared<Writes>();
};
