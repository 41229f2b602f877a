#include "services/storage/FaceDescriptorRecord.h"

#include "services/storage/AtomicFile.h"
#include "services/storage/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace FaceDescriptorRecord {

namespace {

const QString versionKey = QStringLiteral("faceDescriptorVersion");
// A record is a few bytes; anything much larger is not one.
constexpr qint64 largestRecord = 4096;

} // namespace

QString pathBeside(const QString& scanDataFile)
{
    const QFileInfo data(scanDataFile);
    return data.absolutePath() + QLatin1Char('/') + data.completeBaseName() + QStringLiteral(".descriptors.json");
}

std::optional<int> read(const QString& scanDataFile)
{
    QFile file;
    if (!RegularFile::openForReading(file, pathBeside(scanDataFile)) || file.size() > largestRecord)
        return std::nullopt;
    const QJsonValue version = QJsonDocument::fromJson(file.readAll()).object().value(versionKey);
    // Only a whole number counts: 2.5 or "2" were not written by this program.
    if (!version.isDouble() || version.toDouble() != double(version.toInt()))
        return std::nullopt;
    return version.toInt();
}

QString write(const QString& scanDataFile, int version)
{
    const QByteArray text = QJsonDocument(QJsonObject{{versionKey, version}}).toJson(QJsonDocument::Compact) + '\n';
    return AtomicFile::write(pathBeside(scanDataFile), text);
}

} // namespace FaceDescriptorRecord
