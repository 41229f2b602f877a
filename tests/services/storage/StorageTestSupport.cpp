/*
 * Builds predictable scan data for the storage tests and reads or writes whole files for them. The
 * same arguments give equal data, so a test can call sampleScanData again for the expected value.
 */
#include "StorageTestSupport.h"

LibraryScanData sampleScanData(int variant, int faces)
{
    LibraryScanData data;
    PersonRecord person{QUuid(QStringLiteral("{6f1c2a9e-1b2c-4d3e-8f90-a1b2c3d4e5f6}")),
                        QStringLiteral("variant %1").arg(variant), {}, variant, QStringLiteral("file:/p/0.jpg"),
                        QRectF(0.1, 0.2, 0.3, 0.4)};
    // Element i is i * 0.01 + variant, so element 50 of variant 2 is about 2.5.
    for (int i = 0; i < 128; ++i)
        person.representativeEmbedding.push_back(float(i * 0.01 + variant));
    data.persons.append(person);
    for (int i = 0; i < faces; ++i) {
        const QString id = QStringLiteral("file:/p/%1.jpg").arg(i);
        data.faces.append(FaceRecord{QUuid(0x1000u + uint(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), person.id, id,
                                     QRectF(0.5, 0.5, 0.1, 0.1)});
        data.scannedAssetIDs.insert(id);
        ScannedAssetInfo info;
        info.sourceLabel = QStringLiteral("Pictures");
        // These hashes lie above the signed 64-bit range. Adding at most 199 cannot overflow, and
        // face 200 would repeat the hash of face 0.
        info.perceptualHash = 0xFFFF'FFFF'FFFF'FF00ull + quint64(i % 200);
        info.fileSizeBytes = i;
        data.assetInfo.insert(id, info);
    }
    return data;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
