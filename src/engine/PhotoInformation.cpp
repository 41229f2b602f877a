/*
 * Answers questions about one photo: its name, place, dimensions, type, dates and size. Most
 * answers branch on the identifier's kind: a file is described from its path or the disk, a
 * library item through the photo library service, and the text answers fall back to "Unknown" for
 * neither. What the scan recorded in m_scanData.assetInfo gives the dimensions and a library
 * item's place, and stands in for a size that cannot be read live. The name lookup fills a cache,
 * which the type label uses too.
 */
#include "engine/FullLibraryScanViewModel.h"

#include "engine/PhotoLibraryOrDefault.h"
#include "engine/PhotoPaths.h"
#include "services/photos/PhotoLibraryService.h"
#include "services/records/PhotoIdentifier.h"

#include <QFileInfo>

namespace {

const QString unknownText = QStringLiteral("Unknown");

// Live file facts, read past any cache so a file changed or deleted since the scan shows so.
QFileInfo liveInfo(const QString& path)
{
    QFileInfo info(path);
    info.setCaching(false);
    return info;
}

// An invalid time, such as the birth time on a file system that does not record one, becomes no
// date.
std::optional<Date> dateOf(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return std::nullopt;
    return Date::fromDateTime(dateTime);
}

} // namespace

// Not const, because a library item's name is cached under its full identifier and later calls
// return it without asking the service. A file's name is cut from its path, so it is given even
// when the file is gone.
QString FullLibraryScanViewModel::displayName(const QString& identifier)
{
    switch (PhotoIdentifier::kind(identifier)) {
    case PhotoIdentifier::Kind::Photos: {
        if (const auto cached = m_photosFileNameCache.constFind(identifier); cached != m_photosFileNameCache.cend())
            return *cached;
        // An unnamed item is asked again next time: the library may know it by then.
        const auto name =
            photoLibraryOrDefault(m_photoLibraryService)->originalFilename(PhotoIdentifier::rest(identifier));
        if (!name)
            return QStringLiteral("Photos Library Item");
        m_photosFileNameCache.insert(identifier, *name);
        return *name;
    }
    case PhotoIdentifier::Kind::File:
        return PhotoPaths::lastComponent(PhotoIdentifier::rest(identifier)).toString();
    case PhotoIdentifier::Kind::None:
        break;
    }
    return unknownText;
}

QString FullLibraryScanViewModel::locationDescription(const QString& identifier) const
{
    switch (PhotoIdentifier::kind(identifier)) {
    case PhotoIdentifier::Kind::Photos: {
        const auto info = m_scanData.assetInfo.constFind(identifier);
        // A library item without a scan record still gets the library's general name.
        if (info == m_scanData.assetInfo.cend())
            return PhotoIdentifier::photosLibraryDisplayName.toString();
        return PhotoIdentifier::displayedSourceLabel(info->sourceLabel);
    }
    case PhotoIdentifier::Kind::File:
        return PhotoPaths::parentFolder(PhotoIdentifier::rest(identifier));
    case PhotoIdentifier::Kind::None:
        break;
    }
    return unknownText;
}

std::optional<std::pair<qint64, qint64>> FullLibraryScanViewModel::pixelDimensions(const QString& identifier) const
{
    const auto info = m_scanData.assetInfo.constFind(identifier);
    // Both sides must be recorded, as one alone gives no answer. They come from the scan, so an
    // edit made since then does not show here, unlike in the file size.
    if (info == m_scanData.assetInfo.cend() || !info->pixelWidth || !info->pixelHeight)
        return std::nullopt;
    return std::pair{*info->pixelWidth, *info->pixelHeight};
}

QString FullLibraryScanViewModel::fileTypeLabel(const QString& identifier)
{
    switch (PhotoIdentifier::kind(identifier)) {
    case PhotoIdentifier::Kind::Photos: {
        // The extension is a view into this string, so the string must stay alive in a variable of
        // its own. A name like "a.heic" gives "HEIC"; the placeholder for an unnamed item has no
        // dot and gives the general label.
        const QString name = displayName(identifier);
        const QStringView extension = PhotoPaths::extension(name);
        return extension.isEmpty() ? QStringLiteral("Photos Library") : extension.toString().toUpper();
    }
    case PhotoIdentifier::Kind::File: {
        const QString path = PhotoIdentifier::rest(identifier);
        const QStringView extension = PhotoPaths::extension(path);
        return extension.isEmpty() ? QStringLiteral("Image") : extension.toString().toUpper();
    }
    case PhotoIdentifier::Kind::None:
        break;
    }
    return unknownText;
}

FullLibraryScanViewModel::FileDates FullLibraryScanViewModel::fileDates(const QString& identifier) const
{
    FileDates dates;
    switch (PhotoIdentifier::kind(identifier)) {
    case PhotoIdentifier::Kind::Photos: {
        const auto service = photoLibraryOrDefault(m_photoLibraryService);
        // An item the service does not return leaves both dates empty.
        if (const auto asset = service->asset(PhotoIdentifier::rest(identifier))) {
            dates.created = asset->creationDate;
            dates.modified = asset->modificationDate;
        }
        break;
    }
    case PhotoIdentifier::Kind::File: {
        const QFileInfo info = liveInfo(PhotoIdentifier::rest(identifier));
        if (!info.exists())
            break;
        dates.created = dateOf(info.birthTime());
        dates.modified = dateOf(info.lastModified());
        break;
    }
    case PhotoIdentifier::Kind::None:
        break;
    }
    return dates;
}

std::optional<qint64> FullLibraryScanViewModel::fileSize(const QString& identifier) const
{
    // Live where the file can be reached, so a photo edited since the scan shows its size now;
    // the size recorded by the scan otherwise.
    switch (PhotoIdentifier::kind(identifier)) {
    case PhotoIdentifier::Kind::File: {
        const QFileInfo info = liveInfo(PhotoIdentifier::rest(identifier));
        // A missing file or a folder at this path falls through to the recorded size.
        if (info.isFile())
            return info.size();
        break;
    }
    case PhotoIdentifier::Kind::Photos: {
        const auto asset = photoLibraryOrDefault(m_photoLibraryService)->asset(PhotoIdentifier::rest(identifier));
        // The library may know the item but not its size, so both are tested before the record is
        // used.
        if (asset && asset->fileSize)
            return asset->fileSize;
        break;
    }
    case PhotoIdentifier::Kind::None:
        break;
    }
    const auto info = m_scanData.assetInfo.constFind(identifier);
    if (info == m_scanData.assetInfo.cend())
        return std::nullopt;
    return info->fileSizeBytes;
}
