#include "ScanFixture.h"

#include "platform/settings/SettingsKeys.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {

// What happens to the user's setup between two runs of the program.
enum class Mishap {
    settingsFileDeleted,
    settingsFileRandomBytes,
    sourcesOfTheWrongType,
    sourcesNotBase64,
    sourcesKeyInAnotherCase,
    emptyMountPoint,
    photosMovedToASubfolder,
};

struct Case {
    const char* name;
    Mishap mishap;
    bool sourceLost; // the folder source is gone from the settings
};

const Case cases[] = {
    {"SettingsFileDeleted", Mishap::settingsFileDeleted, true},
    {"SettingsFileRandomBytes", Mishap::settingsFileRandomBytes, true},
    {"SourcesOfTheWrongType", Mishap::sourcesOfTheWrongType, true},
    {"SourcesNotBase64", Mishap::sourcesNotBase64, true},
    {"SourcesKeyInAnotherCase", Mishap::sourcesKeyInAnotherCase, true},
    {"EmptyMountPoint", Mishap::emptyMountPoint, false},
    {"PhotosMovedToASubfolder", Mishap::photosMovedToASubfolder, false},
};

// Start-up and scans never delete a person the user named, whatever became of the settings
// file or of the source's folder. People of a source the settings lost are out of sight
// until a folder of that name is a source again; then they are back, names and all.
class KeepNamedPeople : public ScanFixture, public testing::WithParamInterface<Case> {
protected:
    // The settings file as the next start finds it, rewritten line by line.
    void rewriteSettings(const std::function<QByteArray(const QByteArray&)>& change)
    {
        const QString path = settings->filePath();
        settings->sync();
        settings.reset();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        ASSERT_TRUE(before.contains("Trelvane.folderSources"));
        const QByteArray after = change(before);
        ASSERT_NE(after, before);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(after);
        file.close();
        settings = std::make_shared<Settings>(path);
    }

    // Replaces the value of the sources' line.
    static QByteArray withSourcesLine(const QByteArray& text, const QByteArray& line)
    {
        QList<QByteArray> lines = text.split('\n');
        for (QByteArray& each : lines) {
            if (each.startsWith("Trelvane.folderSources="))
                each = line;
        }
        return lines.join('\n');
    }

    void befall(Mishap mishap, const QString& folder)
    {
        switch (mishap) {
        case Mishap::settingsFileDeleted: {
            const QString path = settings->filePath();
            settings->sync();
            settings.reset();
            ASSERT_TRUE(QFile::remove(path));
            settings = std::make_shared<Settings>(path);
            return;
        }
        case Mishap::settingsFileRandomBytes:
            return rewriteSettings([](const QByteArray&) {
                QRandomGenerator random(38);
                QByteArray bytes(4096, '\0');
                for (char& byte : bytes)
                    byte = char(random.bounded(256));
                return bytes;
            });
        case Mishap::sourcesOfTheWrongType:
            settings->setStringList(SettingsKeys::folderSources, {QStringLiteral("Trips")});
            settings->sync();
            return;
        case Mishap::sourcesNotBase64:
            return rewriteSettings([](const QByteArray& text) {
                return withSourcesLine(text, "Trelvane.folderSources=data:%%not*base64%%");
            });
        case Mishap::sourcesKeyInAnotherCase:
            return rewriteSettings([](const QByteArray& text) {
                QByteArray changed = text;
                return changed.replace("Trelvane.folderSources=", "trelvane.foldersources=");
            });
        case Mishap::emptyMountPoint:
            // The drive is unplugged: its mount point is left, empty.
            ASSERT_TRUE(QDir(folder).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(folder));
            return;
        case Mishap::photosMovedToASubfolder:
            ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub")));
            for (const char* name : {"photo-1.png", "photo-2.png"})
                ASSERT_TRUE(QFile::rename(folder + u'/' + QLatin1String(name),
                                          folder + QStringLiteral("/sub/") + QLatin1String(name)));
            return;
        }
    }

    // Ann, the person the user named, as the engine has her now.
    std::optional<PersonRecord> ann(const FullLibraryScanViewModel& e) const
    {
        for (const PersonRecord& person : e.scanData().persons)
            if (person.id == annId)
                return person;
        return std::nullopt;
    }
    QStringList annPhotos(const FullLibraryScanViewModel& e) const
    {
        QStringList photos;
        for (const FaceRecord& face : e.scanData().faces)
            if (face.personID == annId)
                photos.append(face.assetLocalIdentifier);
        return photos;
    }

    QUuid annId;
};

TEST_P(KeepNamedPeople, StartUpAndScansKeepThem)
{
    const Case& c = GetParam();
    const QString folder = makeImageFolder(QStringLiteral("Trips"), {1, 2});
    const QString first = fileId(folder + QStringLiteral("/photo-1.png"));
    auto& before = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    ASSERT_EQ(before.people().size(), 2);
    for (const PersonRecord& person : before.people())
        if (person.representativeAssetID == first)
            annId = person.id;
    before.renamePerson(annId, QStringLiteral("Ann"));
    const qsizetype faces = before.scanData().faces.size();
    before.finishSaving();
    engine.reset();

    befall(c.mishap, folder);

    auto& started = startScanEngine();
    ASSERT_EQ(started.folderSources().isEmpty(), c.sourceLost) << "the mishap is not the one meant";
    ASSERT_TRUE(ann(started)) << "deleted at start-up";
    EXPECT_EQ(ann(started)->name, "Ann");
    // Out of sight while no source carries the label.
    EXPECT_EQ(started.people().isEmpty(), c.sourceLost);

    ASSERT_TRUE(runScanToEnd());
    ASSERT_TRUE(ann(started)) << "deleted by the scan";
    EXPECT_EQ(ann(started)->name, "Ann");
    EXPECT_EQ(started.scanData().faces.size(), faces) << "no new people for photos already known";
    if (c.mishap == Mishap::photosMovedToASubfolder)
        EXPECT_EQ(annPhotos(started), QStringList{fileId(folder + QStringLiteral("/sub/photo-1.png"))});
    else
        EXPECT_EQ(annPhotos(started), QStringList{first});

    if (c.sourceLost) {
        // The user adds the folder again: the people are back, nothing is analysed again.
        const std::size_t analysed = analyzer->started().size();
        chooser->answers = {folder};
        QCoro::waitFor(started.addFolderSource());
        ASSERT_TRUE(runScanToEnd());
        EXPECT_EQ(analyzer->started().size(), analysed);
    }
    // A scan with nothing new ends before its count of the people is in.
    EXPECT_TRUE(waitFor([&] { return started.people().size() == 2; }));

    // And what the next start reads is the same.
    auto& next = startScanEngine();
    ASSERT_TRUE(ann(next));
    EXPECT_EQ(ann(next)->name, "Ann");
    EXPECT_EQ(next.people().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Mishaps, KeepNamedPeople, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
