#include "platform/settings/Settings.h"

#include "platform/async/WorkerPools.h"
#include "platform/log/Log.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QSettings>
#include <QThreadPool>

#include <charconv>
#include <cmath>

namespace {

// Shortest text that reads back to the same double.
QString exactDouble(double value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, ec == std::errc() ? end - buffer : 0);
}

std::optional<double> parseDouble(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    double value = 0;
    auto [end, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (ec != std::errc() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

// QSettings writes its changes by itself at the next turn of its thread's event loop, and
// the write ends with an fsync that can wait tens of milliseconds behind other writes to
// the disk (the scan data's, just after a scan). Held back here; writeSoon() writes instead.
class HeldOwnWrites : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::UpdateRequest; }
};

QThreadPool& writingPool()
{
    // One thread: writes of the file follow each other in the order asked.
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("settings"), 1);
    return *pool;
}

// QSettings says only that a write failed. Writing beside the file as it does finds out why:
// a read-only file or folder, a full disk, a folder in the file's way. Nothing is committed.
QString whyNotWritable(const QString& path)
{
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("A folder is in the file\u2019s place");
    if (file.exists() && !file.isWritable())
        return QStringLiteral("The file is read-only");
    QSaveFile probe(path);
    probe.setDirectWriteFallback(false);
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    // The settings' size and a block more: a disk with room for a few bytes only is full.
    const QByteArray block(file.size() + 4096, '\n');
    if (probe.write(block) != block.size() || !probe.flush())
        return probe.errorString();
    probe.cancelWriting();
    return QStringLiteral("The system gave no reason");
}

} // namespace

Settings::Settings()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Trelvane", "Trelvane"))
    , m_ownWritesHeld(std::make_unique<HeldOwnWrites>())
{
    m_settings->installEventFilter(m_ownWritesHeld.get());
}

Settings::Settings(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
    , m_ownWritesHeld(std::make_unique<HeldOwnWrites>())
{
    m_settings->installEventFilter(m_ownWritesHeld.get());
}

Settings::~Settings() = default;

bool Settings::contains(const QString& key) const { return m_settings->contains(key); }
void Settings::remove(const QString& key)
{
    m_settings->remove(key);
    writeSoon();
}

void Settings::sync()
{
    writeFile(m_settings->fileName(), *m_writes);
    m_settings->sync();
}

void Settings::writeFile(const QString& path, Writes& writes)
{
    // Through a QSettings of its own: a QSettings keeps the first error it met for good, and
    // a long-lived one would report it again after the disk has room.
    QSettings written(path, QSettings::IniFormat);
    written.sync();
    writes.checked(written);
}

void Settings::setWriteFailureHandler(WriteFailureHandler handler)
{
    std::lock_guard lock(m_writes->lock);
    m_writes->onFailure = std::move(handler);
}

void Settings::Writes::checked(const QSettings& written)
{
    // A format error is about reading a damaged file, which the write then replaces.
    const bool failed = written.status() == QSettings::AccessError;
    // Found before the lock is taken: whoever asks for the failure need not wait for a disk.
    const QString reason = failed ? whyNotWritable(written.fileName()) : QString();
    std::lock_guard guard(lock);
    if (!failed) {
        failure.reset();
        return;
    }
    qCCritical(Log::persistence()).noquote() << "Could not write the settings file:" << reason;
    failure = WriteFailure{written.fileName(), reason, failure ? failure->run : ++failureRuns};
    if (onFailure)
        onFailure(written.fileName());
}

std::optional<Settings::WriteFailure> Settings::writeFailure() const
{
    std::lock_guard guard(m_writes->lock);
    return m_writes->failure;
}

QFuture<void> Settings::writeInBackground()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> written = promise->future();
    writingPool().start([path = m_settings->fileName(), writes = m_writes, promise] {
        writeFile(path, *writes);
        promise->finish();
    });
    return written;
}
QString Settings::filePath() const { return m_settings->fileName(); }

std::optional<QString> Settings::tagged(const QString& key, QLatin1StringView tag) const
{
    const QVariant raw = m_settings->value(key);
    if (raw.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = raw.toString();
    if (!text.startsWith(tag) || text.size() <= tag.size() || text.at(tag.size()) != u':')
        return std::nullopt;
    return text.mid(tag.size() + 1);
}

void Settings::setTagged(const QString& key, QLatin1StringView tag, const QString& payload)
{
    m_settings->setValue(key, QString(tag) + u':' + payload);
    writeSoon();
}

void Settings::writeSoon()
{
    if (m_writes->queued.exchange(true))
        return;
    // Another QSettings of the same file in this process shares its changes, and reading or
    // changing values while it writes is safe: Qt locks the file's state for both.
    writingPool().start([path = m_settings->fileName(), writes = m_writes] {
        // A change made from here on asks for a write of its own.
        writes->queued.store(false);
        writeFile(path, *writes);
    });
}

std::optional<bool> Settings::boolValue(const QString& key) const
{
    const auto text = tagged(key, QLatin1StringView("bool"));
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
    return std::nullopt;
}

std::optional<qint64> Settings::intValue(const QString& key) const
{
    const auto text = tagged(key, QLatin1StringView("int"));
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<double> Settings::doubleValue(const QString& key) const
{
    const auto text = tagged(key, QLatin1StringView("double"));
    return text ? parseDouble(*text) : std::nullopt;
}

std::optional<QString> Settings::stringValue(const QString& key) const
{
    return tagged(key, QLatin1StringView("string"));
}

std::optional<QStringList> Settings::stringListValue(const QString& key) const
{
    const auto text = tagged(key, QLatin1StringView("strings"));
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& item : document.array()) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

std::optional<QByteArray> Settings::dataValue(const QString& key) const
{
    const auto text = tagged(key, QLatin1StringView("data"));
    if (!text)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? std::optional(*decoded) : std::nullopt;
}

std::optional<Date> Settings::dateValue(const QString& key) const
{
    const auto text = tagged(key, QLatin1StringView("date"));
    const auto seconds = text ? parseDouble(*text) : std::nullopt;
    return seconds && std::isfinite(*seconds) ? std::optional(Date{*seconds}) : std::nullopt;
}

void Settings::setBool(const QString& key, bool value) { setTagged(key, QLatin1StringView("bool"), value ? "true" : "false"); }
void Settings::setInt(const QString& key, qint64 value) { setTagged(key, QLatin1StringView("int"), QString::number(value)); }
void Settings::setDouble(const QString& key, double value) { setTagged(key, QLatin1StringView("double"), exactDouble(value)); }
void Settings::setString(const QString& key, const QString& value) { setTagged(key, QLatin1StringView("string"), value); }

void Settings::setStringList(const QString& key, const QStringList& value)
{
    setTagged(key, QLatin1StringView("strings"),
              QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact)));
}

void Settings::setData(const QString& key, const QByteArray& value)
{
    setTagged(key, QLatin1StringView("data"), QString::fromLatin1(value.toBase64()));
}

void Settings::setDate(const QString& key, Date value)
{
    setTagged(key, QLatin1StringView("date"), exactDouble(value.secondsSinceReferenceDate));
}
