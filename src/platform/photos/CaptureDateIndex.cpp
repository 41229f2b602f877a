/*
 * Keeps photo dates in a hash backed by a binary file, and separately reads capture dates from
 * EXIF. Lookups and changes load the file on first need and then work in memory; changes also
 * raise a flag that tells saveIfChanged to rewrite the file. The index never opens a photo itself:
 * when lookup returns nothing, the caller has to find the date and pass it to record.
 */
#include "platform/photos/CaptureDateIndex.h"

#include "platform/decoders/ImageDecoder.h"
#include "platform/log/Log.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace {

constexpr quint32 indexMagic = 0x54504c31; // "TPL1"
constexpr qint32 indexVersion = 1;

} // namespace

CaptureDateIndex::CaptureDateIndex(QString indexFilePath, QString libraryRoot)
    : m_path(std::move(indexFilePath)), m_root(std::move(libraryRoot))
{
}

void CaptureDateIndex::loadOnce()
{
    if (m_loaded)
        return;
    // Set before the file is read, so a failed load is not tried again and the index simply starts
    // empty.
    m_loaded = true;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDataStream in(&file);
    // Pinned to the same version as in saveIfChanged, so a newer Qt does not change the encoding.
    // The fields must also be read in the order they are written there.
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    qint32 version = 0;
    QString root;
    qint64 count = 0;
    in >> magic >> version >> root >> count;
    if (in.status() != QDataStream::Ok || magic != indexMagic || version != indexVersion || root != m_root
        || count < 0)
        return;
    // Filled aside and moved into m_entries only once all the entries have been read, so damage
    // halfway leaves no partial index.
    QHash<QString, Entry> entries;
    for (qint64 i = 0; i < count; ++i) {
        QString relativePath;
        Entry entry;
        in >> relativePath >> entry.stamp.size >> entry.stamp.modifiedNanoseconds >> entry.date.secondsSinceReferenceDate;
        if (in.status() != QDataStream::Ok)
            return; // damaged: start afresh rather than trust a part
        entries.insert(relativePath, entry);
    }
    m_entries = std::move(entries);
}

std::optional<Date> CaptureDateIndex::lookup(const QString& relativePath, Stamp stamp)
{
    loadOnce();
    const auto it = m_entries.constFind(relativePath);
    // A different size or modification time counts as a miss; the old entry stays until record
    // replaces it.
    if (it == m_entries.constEnd() || it->stamp != stamp)
        return std::nullopt;
    return it->date;
}

void CaptureDateIndex::record(const QString& relativePath, Stamp stamp, Date date)
{
    // Loading must come first, because a later load would replace m_entries and lose this entry.
    loadOnce();
    m_entries.insert(relativePath, Entry{stamp, date});
    m_changed = true;
}

void CaptureDateIndex::retainOnly(const QHash<QString, Stamp>& present)
{
    loadOnce();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (present.contains(it.key())) {
            ++it;
        } else {
            it = m_entries.erase(it);
            m_changed = true;
        }
    }
}

bool CaptureDateIndex::saveIfChanged()
{
    if (!m_changed)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(Log::persistence()) << "Cannot write the photo library's date index:" << file.errorString();
        return false;
    }
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    out << indexMagic << indexVersion << m_root << qint64(m_entries.size());
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        out << it.key() << it->stamp.size << it->stamp.modifiedNanoseconds << it->date.secondsSinceReferenceDate;
    // commit() puts the new file in place of the old one. On failure the previous index stays on
    // disk and m_changed stays set, so the next call tries again.
    if (out.status() != QDataStream::Ok || !file.commit()) {
        qCWarning(Log::persistence()) << "Cannot write the photo library's date index:" << file.errorString();
        return false;
    }
    m_changed = false;
    return true;
}

namespace {

// DateTimeOriginal, with OffsetTimeOriginal ("+02:00") when given, else in local time.
std::optional<Date> captureDateIn(const Exiv2::ExifData& exif)
{
    const auto original = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
    if (original == exif.end())
        return std::nullopt;
    const QString text = QString::fromStdString(original->toString()).trimmed();
    const QDateTime local = QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    // Blank or zeroed dates such as "0000:00:00 00:00:00" do not parse and count as no date.
    if (!local.isValid())
        return std::nullopt;
    const auto offset = exif.findKey(Exiv2::ExifKey("Exif.Photo.OffsetTimeOriginal"));
    if (offset != exif.end()) {
        const QString zone = QString::fromStdString(offset->toString()).trimmed();
        const QTime span = QTime::fromString(zone.mid(1), QStringLiteral("HH:mm"));
        if (zone.size() == 6 && (zone[0] == u'+' || zone[0] == u'-') && span.isValid()) {
            // For "-03:30", span is 03:30 and the result is -(3 * 3600 + 30 * 60) = -12600
            // seconds. An offset of another shape falls through to local time.
            const int seconds = (span.hour() * 3600 + span.minute() * 60) * (zone[0] == u'-' ? -1 : 1);
            return Date::fromDateTime(QDateTime(local.date(), local.time(), QTimeZone(seconds)));
        }
    }
    return Date::fromDateTime(local);
}

} // namespace

std::optional<Date> readExifCaptureDate(const QString& path)
{
    static std::once_flag once;
    // These settings are global to Exiv2 and XmpParser::initialize() is not thread-safe, so one
    // thread makes them while others wait.
    std::call_once(once, [] {
        // Exiv2 prints its warnings to stderr, and a photo with odd metadata is no news.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        // CR3 is an ISO media file, which Exiv2 reads only when asked to.
        Exiv2::enableBMFF(true);
    });
    try {
        Exiv2::ExifData exif;
        // HEIF layouts Exiv2 cannot follow are common; libheif finds the block in all of them.
        if (const auto block = ImageDecoder::heifExifBlock(path)) {
            Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(block->constData()),
                                      uint32_t(block->size()));
        } else {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            if (!image.get())
                return std::nullopt;
            image->readMetadata();
            exif = image->exifData();
        }
        return captureDateIn(exif);
    } catch (const std::exception&) {
        // Exiv2's errors derive from std::exception, so an unreadable or unsupported file ends
        // here as having no date.
        return std::nullopt;
    }
}
