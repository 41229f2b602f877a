#pragma once

#include "BenchSize.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "platform/settings/StoredSettings.h"
#include "services/records/PhotoIdentifier.h"
#include "services/storage/PersistenceStore.h"
#include "services/storage/ScanSourceStore.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

#include <bit>
#include <cmath>
#include <unistd.h>

// The throw-away home of the window benchmark: a photo library of 20,000 small JPEGs and a
// folder source of 80,000, every file a hard link to one of a few dozen pictures, with scan
// data as a finished scan leaves it (about 250,000 faces of 5,000 people, 1,000 duplicate copies,
// one person on 1,000 photos of their own), plus 500 face photos no scan has seen yet.
namespace StallHome {

inline const int libraryPhotos = benchSize(20'000, 40);
inline const int folderPhotos = benchSize(80'000, 300);
inline const int duplicateCopies = benchSize(1'000, 4);
inline const int faceCount = benchSize(250'000, 600);
inline const int personCount = benchSize(5'000, 20);
inline const int doomedPersonPhotos = benchSize(1'000, 10);
inline const int newFacePhotos = benchSize(500, 4);
inline const int bigPhotos = benchSize(4, 1);
inline const int bigWidth = benchSize(6000, 1200);
inline const int bigHeight = benchSize(4000, 800);
inline const int monthCount = benchSize(150, 6);
inline const int distinctPictures = benchSize(48, 4);
// Where among the folder photos the doomed person's photos and the copies' originals begin.
inline const int doomedOffset = benchSize(500, 20);
inline const int originalsOffset = benchSize(2000, 100);
inline constexpr int embeddingLength = 129;
inline const QString folderName = QStringLiteral("Camera Roll");
inline const QString doomedName = QStringLiteral("Holiday Crowd");

struct Layout {
    QString home;
    QString library;   // the photo library's folder
    QString folder;    // the folder source
    QString settingsFile;
    QString scanDataFile;
};

struct Made {
    QStringList folderIdentifiers; // newest first: the big photos lead
    QString doomedPerson;          // name of the person on 1,000 photos of their own
};

inline QByteArray encoded(const QImage& image, int quality = 85)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

inline QImage picture(int seed, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 150, 230));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((seed * 37 + 140) % 360, 200, 90));
    painter.drawRect(0, height * 5 / 8, width, height * 3 / 8);
    painter.setBrush(QColor::fromHsv((seed * 53) % 360, 200, 170));
    painter.drawEllipse(width * 9 / 32 + seed % 40, height / 6, width * 7 / 16, height * 17 / 24);
    if (width > 1000) {
        // Detail everywhere, so a large photo costs what a real one costs to decode.
        QRandomGenerator random{quint32(seed)};
        for (int i = 0; i < 3000; ++i) {
            painter.setPen(QPen(QColor::fromRgb(random.generate()), 1 + random.bounded(10)));
            painter.drawLine(random.bounded(width), random.bounded(height), random.bounded(width), random.bounded(height));
        }
    }
    return image;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool hardLink(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

inline bool datedAs(const QString& path, Date date)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(date.toDateTime(), QFileDevice::FileModificationTime);
}

// A random fingerprint with enough bits set to count as a picture, far from every other.
inline quint64 fingerprint(QRandomGenerator& random)
{
    quint64 value = 0;
    while (std::popcount(value) < 16)
        value = random.generate64();
    return value;
}

inline ScannedAssetInfo factsOf(const QString& label, qint64 index, QRandomGenerator& random, qint64 bytes)
{
    ScannedAssetInfo info;
    info.sourceLabel = label;
    const QDate day = QDate(2026, 6, 1).addMonths(-int(index % monthCount)).addDays(int(index / monthCount) % 28);
    info.captureDate = Date::fromDateTime(QDateTime(day, QTime(int(index / monthCount) % 24, int(index % 60))));
    info.perceptualHash = fingerprint(random);
    info.duplicateHash = QStringLiteral("%1").arg(random.generate64(), 64, 16, QLatin1Char('0'));
    info.pixelWidth = 320;
    info.pixelHeight = 240;
    info.pixelCount = 320 * 240;
    info.fileSizeBytes = bytes;
    return info;
}

inline std::vector<float> randomEmbedding(QRandomGenerator& random)
{
    std::vector<float> values(embeddingLength);
    double sum = 0;
    for (float& value : values) {
        value = float(random.generateDouble() * 2 - 1);
        sum += double(value) * value;
    }
    for (float& value : values)
        value = float(value / std::sqrt(sum));
    return values;
}

// The face photos the scan finds: each shared labelled face in five turns, so none is a
// copy of another and every one is analysed in full.
inline bool writeFacePhotos(const QString& facesFolder, const QString& libraryTarget, const QString& folderTarget)
{
    QStringList faces;
    QDirIterator it(facesFolder, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        faces << it.next();
    faces.sort();
    if (faces.isEmpty())
        return false;
    QDir().mkpath(libraryTarget);
    QDir().mkpath(folderTarget);
    for (int i = 0; i < newFacePhotos; ++i) {
        QImage image(faces[i % faces.size()]);
        if (image.isNull())
            return false;
        const int turn = i / int(faces.size()) % 5;
        if (turn == 4)
            image = image.mirrored(true, false);
        else if (turn > 0)
            image = image.transformed(QTransform().rotate(90.0 * turn));
        const QString target = i % 2 == 0 ? libraryTarget : folderTarget;
        if (!writeFile(QStringLiteral("%1/face_%2.jpg").arg(target).arg(i, 3, 10, QLatin1Char('0')), encoded(image, 92)))
            return false;
    }
    return true;
}

// Writes the files and the scan data; nothing when a file could not be written.
inline std::optional<Made> fill(const Layout& layout, const QString& facesFolder)
{
    QRandomGenerator random(2024);
    const QString pictures = layout.home + QStringLiteral("/pictures");
    for (const QString& folder : {pictures, layout.library, layout.folder, layout.folder + QStringLiteral("/copies")})
        QDir().mkpath(folder);
    QStringList sources;
    for (int i = 0; i < distinctPictures; ++i) {
        const QString path = QStringLiteral("%1/picture-%2.jpg").arg(pictures).arg(i);
        if (!writeFile(path, encoded(picture(i, 320, 240))))
            return std::nullopt;
        sources << path;
    }
    const qint64 pictureBytes = QFileInfo(sources.first()).size();

    LibraryScanData data;
    data.assetInfo.reserve(libraryPhotos + folderPhotos + duplicateCopies);
    data.scannedAssetIDs.reserve(libraryPhotos + folderPhotos + duplicateCopies);
    QStringList photos;
    const QString photosLabel = PhotoIdentifier::photosLibrarySourceLabel.toString();
    for (int i = 0; i < libraryPhotos; ++i) {
        const QString relative = QStringLiteral("%1/IMG_%2.jpg").arg(2026 - i % 8).arg(i, 5, 10, QLatin1Char('0'));
        QDir().mkpath(layout.library + QStringLiteral("/%1").arg(2026 - i % 8));
        if (!hardLink(sources[i % distinctPictures], layout.library + u'/' + relative))
            return std::nullopt;
        const QString id = PhotoIdentifier::forLibraryItem(relative);
        data.assetInfo.insert(id, factsOf(photosLabel, i, random, pictureBytes));
        photos << id;
    }
    Made made;
    for (int i = 0; i < bigPhotos; ++i) {
        const QString path = QStringLiteral("%1/BIG_%2.jpg").arg(layout.folder).arg(i);
        if (!writeFile(path, encoded(picture(i, bigWidth, bigHeight), 80)))
            return std::nullopt;
        const QString id = PhotoIdentifier::forFile(path);
        ScannedAssetInfo info = factsOf(folderName, 0, random, QFileInfo(path).size());
        info.captureDate = Date::fromDateTime(QDateTime(QDate(2026, 7, 1), QTime(12, i)));
        info.pixelWidth = bigWidth;
        info.pixelHeight = bigHeight;
        info.pixelCount = qint64(bigWidth) * bigHeight;
        data.assetInfo.insert(id, info);
        made.folderIdentifiers << id;
    }
    for (int i = 0; i < folderPhotos - bigPhotos; ++i) {
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(layout.folder).arg(i, 6, 10, QLatin1Char('0'));
        if (!hardLink(sources[i % distinctPictures], path))
            return std::nullopt;
        const QString id = PhotoIdentifier::forFile(path);
        data.assetInfo.insert(id, factsOf(folderName, i, random, pictureBytes));
        photos << id;
        made.folderIdentifiers << id;
    }
    // The copies: files of their own beside an original, alike by fingerprint and content,
    // with fewer pixels so the original is the one to keep. The original becomes a file of its
    // own too, and both are dated as recorded: a folder photo's date is its file's modification
    // time, which the removal reads again before each move.
    for (int i = 0; i < duplicateCopies; ++i) {
        const QString& original = photos[libraryPhotos + originalsOffset + i * 37];
        const QString originalPath = PhotoIdentifier::rest(original);
        const QString path = QStringLiteral("%1/copies/IMG_%2 copy.jpg").arg(layout.folder).arg(i, 4, 10, QLatin1Char('0'));
        ScannedAssetInfo& recorded = data.assetInfo[original];
        if (!QFile::copy(originalPath, path) || !QFile::remove(originalPath) || !QFile::copy(path, originalPath)
            || !datedAs(originalPath, *recorded.captureDate) || !datedAs(path, *recorded.captureDate))
            return std::nullopt;
        recorded.fileSizeBytes = QFileInfo(path).size();
        ScannedAssetInfo info = recorded;
        info.pixelCount = *info.pixelCount - 1;
        data.assetInfo.insert(PhotoIdentifier::forFile(path), info);
    }
    for (auto it = data.assetInfo.cbegin(); it != data.assetInfo.cend(); ++it)
        data.scannedAssetIDs.insert(it.key());

    // People: the first is on 1,000 folder photos nobody else is on; the others share the
    // rest, two or three faces a photo, faces of one photo together as a scan stores them.
    for (int p = 0; p < personCount; ++p) {
        PersonRecord person;
        person.id = QUuid::createUuid();
        person.name = p == 0 ? doomedName : p % 10 == 0 ? QStringLiteral("Friend %1").arg(p) : QStringLiteral("Person %1").arg(p);
        person.representativeEmbedding = randomEmbedding(random);
        person.representativeFaceBox = QRectF(0.3, 0.3, 0.3, 0.4);
        data.persons.append(person);
    }
    made.doomedPerson = doomedName;
    const qsizetype doomedStart = libraryPhotos + doomedOffset;
    data.faces.reserve(faceCount);
    QHash<QUuid, qint64> faceCounts;
    for (qsizetype i = 0; i < photos.size() && data.faces.size() < faceCount; ++i) {
        const bool doomed = i >= doomedStart && i < doomedStart + doomedPersonPhotos;
        const int faces = doomed ? 1 : 2 + int(i % 2);
        for (int f = 0; f < faces; ++f) {
            FaceRecord face;
            face.id = QUuid::createUuid();
            face.personID = data.persons[doomed ? 0 : 1 + int((i * 7 + f * 131) % (personCount - 1))].id;
            face.assetLocalIdentifier = photos[i];
            face.boundingBox = QRectF(0.1 + 0.3 * f, 0.3, 0.25, 0.35);
            ++faceCounts[face.personID];
            data.faces.append(face);
        }
    }
    for (PersonRecord& person : data.persons) {
        person.faceCount = faceCounts.value(person.id);
        for (const FaceRecord& face : std::as_const(data.faces)) {
            if (face.personID == person.id) {
                person.representativeAssetID = face.assetLocalIdentifier;
                break;
            }
        }
    }

    if (!writeFacePhotos(facesFolder, layout.library + QStringLiteral("/new faces"), layout.folder + QStringLiteral("/new faces")))
        return std::nullopt;

    Settings settings(layout.settingsFile);
    PersistenceStore(settings, layout.scanDataFile).save(data);
    FolderSource source;
    source.id = QUuid::createUuid();
    source.name = folderName;
    source.bookmarkData = layout.folder.toUtf8();
    ScanSourceStore(settings, QString::fromLatin1(SettingsKeys::folderSources)).save({source});
    settings.setDate(QString::fromLatin1(SettingsKeys::lastScanDate), Date::fromDateTime(QDateTime::currentDateTime()));
    StoredSettings::setAutoScanOnLaunch(settings, false);
    StoredSettings::setNotifyOnScanComplete(settings, false);
    settings.sync();
    return made;
}

} // namespace StallHome
