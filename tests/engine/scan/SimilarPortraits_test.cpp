#include "ScanFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>

namespace {

const QString faces = QStringLiteral(TRELVANE_SHARED_FACES "/lfw10");

// Portraits as a studio takes them: each face cut from a news photo and placed in the middle
// of one plain grey backdrop, so that the pictures differ only where the faces are.
QImage portrait(const QString& photo)
{
    const QImage source(photo);
    QImage canvas(400, 400, QImage::Format_RGB32);
    canvas.fill(QColor(128, 128, 128));
    QPainter painter(&canvas);
    painter.drawImage(QPoint(135, 125), source.copy(60, 50, 130, 150));
    return canvas;
}

class SimilarPortraits : public ScanFixture {};

} // namespace

// The real networks on portraits of eight people: however close their fingerprints, photos of
// different people never form a similar-photo group, while a resized and a re-saved copy of a
// portrait still group with it.
TEST_F(SimilarPortraits, DifferentPeopleNeverGroupWhileCopiesDo)
{
    if (!QFile::exists(QCoreApplication::applicationDirPath() + "/FaceEmbedding.onnx") || !QDir(faces).exists())
        GTEST_SKIP() << "face networks or shared face photos not present";

    const QString folder = makeFolder("portraits");
    QStringList people = QDir(faces).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    people = people.mid(0, 8);
    for (const QString& person : people) {
        const QStringList photos = QDir(faces + '/' + person).entryList({"*.jpg"}, QDir::Files, QDir::Name);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(portrait(faces + '/' + person + '/' + photos.value(i))
                            .save(folder + QStringLiteral("/%1-%2.png").arg(person).arg(i)));
    }
    const QString original = folder + '/' + people[0] + "-0.png";
    const QImage first(original);
    ASSERT_TRUE(first.scaled(280, 280, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(folder + "/resized.png"));
    ASSERT_TRUE(first.save(folder + "/resaved.jpg", "JPEG", 70));
    sources.append(folderSource(folder));
    storeSources(sources);

    auto& scan = startScanEngine(8);
    scan.setScanEnvironment({}); // the real networks
    scan.startScan();
    ASSERT_TRUE(waitFor([&] { return !scan.isScanning(); }, 180000));
    ASSERT_TRUE(scan.statusText().startsWith("Scan complete.")) << scan.statusText().toStdString();
    ASSERT_EQ(scan.visiblePhotoCount(), 18);

    // Whose portrait a photo is; the two copies are the first person's.
    const auto personOf = [&](const QString& identifier) {
        const QString name = QFileInfo(identifier).completeBaseName();
        return name == "resized" || name == "resaved" ? people[0] : name.section('-', 0, 0);
    };
    const auto groups = scan.duplicateGroups(FullLibraryScanViewModel::DuplicateMatchingCriteria::similarPhotos);
    bool copiesGrouped = false;
    for (const auto& group : groups) {
        QSet<QString> shown;
        for (const QString& identifier : group.identifiers)
            shown.insert(personOf(identifier));
        EXPECT_EQ(shown.size(), 1) << group.identifiers.join(", ").toStdString();
        copiesGrouped = copiesGrouped
            || (group.identifiers.contains("file:" + original) && group.identifiers.contains("file:" + folder + "/resized.png")
                && group.identifiers.contains("file:" + folder + "/resaved.jpg"));
    }
    EXPECT_TRUE(copiesGrouped);
}
