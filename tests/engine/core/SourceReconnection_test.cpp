/*
 * Checks what happens when a source is pointed at a new folder, from the wording of the questions
 * to the whole operation in the engine. The first tests call the pure helpers that phrase the
 * question, find the named people who would vanish and work out the old folder from photo paths.
 * The fixture then stores a source whose bookmark cannot be resolved, and each test reconnects it
 * to a renamed folder. Photos are matched by relative path or by content. If some are not found,
 * the presenter is asked before anything changes, and its answer decides whether the move is made.
 */
#include "engine/EngineFixture.h"
#include "engine/PhotoFingerprint.h"
#include "engine/SourceQuestions.h"
#include "engine/ReconnectedPhotos.h"
#include "engine/RecordingPresenter.h"
#include "services/storage/ScanSourceStore.h"

#include <QDir>
#include <QImage>

namespace {

using Engine = FullLibraryScanViewModel;

TEST(SourceQuestions, ReconnectSaysHowManyPhotosAndNamedPeopleGoAndCancelIsTheDefault)
{
    struct Case {
        int photos;
        QStringList names;
        const char* message;
    };
    // The cases cover singular and plural, and the cut after five names: of seven, five are listed
    // and 7 - 5 = 2 are "more". The name "%1" must come out unchanged. With chained calls of
    // QString::arg, a name like that would be taken for a place to fill in.
    const Case cases[] = {
        {1, {},
         "1 photo of \u201Cphotos\u201D was not found in \u201Cphotos-2019\u201D. If you reconnect, the next scan "
         "removes it."},
        {12, {"Barack"},
         "12 photos of \u201Cphotos\u201D were not found in \u201Cphotos-2019\u201D. If you reconnect, the next scan "
         "removes them, and with them 1 named person who is on no other photo: Barack."},
        {30, {"A", "B", "%1", "D", "E", "F", "G"},
         "30 photos of \u201Cphotos\u201D were not found in \u201Cphotos-2019\u201D. If you reconnect, the next scan "
         "removes them, and with them 7 named people who are on no other photo: A, B, %1, D, E and 2 more."},
    };
    for (const Case& c : cases) {
        const AlertRequest question = SourceQuestions::reconnect("photos", "photos-2019", c.photos, c.names);
        EXPECT_EQ(question.title, QString::fromUtf8("Reconnect to \u201Cphotos-2019\u201D?"));
        // The literals hold UTF-8 bytes for the curly quotes, so they are decoded as such.
        EXPECT_EQ(question.message, QString::fromUtf8(c.message)
                                        + "\n\nChoose Cancel to keep everything as it is, for example to put the "
                                          "photos back first.");
        EXPECT_EQ(question.buttons, QStringList({"Reconnect", "Cancel"}));
        // Index 1 is Cancel. It is both the default and the answer to closing the question, so
        // going ahead takes a deliberate choice.
        EXPECT_EQ(question.defaultButton, 1);
        EXPECT_EQ(question.cancelButton, 1);
        EXPECT_EQ(question.destructiveButton, SourceQuestions::goAhead);
    }
}

TEST(SourceQuestions, RemoveSaysHowManyPhotosAndWhichNamedPeopleGoAndCancelIsTheDefault)
{
    struct Case {
        int photos;
        QStringList names;
        const char* message;
    };
    // One photo needs "its 1 photo leaves" and "The file itself", more need the plural in both
    // places. "%2" is again a name that looks like a place marker.
    const Case cases[] = {
        {1, {"Barack"},
         "If you remove \u201Cphotos\u201D, its 1 photo leaves Trelvane, and with it 1 named person who is on no "
         "other photo: Barack. The file itself stays on disk."},
        {240, {"A", "%2"},
         "If you remove \u201Cphotos\u201D, its 240 photos leave Trelvane, and with them 2 named people who are on "
         "no other photo: A, %2. The files themselves stay on disk."},
    };
    for (const Case& c : cases) {
        const AlertRequest question = SourceQuestions::remove("photos", c.photos, c.names);
        EXPECT_EQ(question.title, QString::fromUtf8("Remove \u201Cphotos\u201D?"));
        EXPECT_EQ(question.message, QString::fromUtf8(c.message) + "\n\nChoose Cancel to keep everything as it is.");
        EXPECT_EQ(question.buttons, QStringList({"Remove", "Cancel"}));
        EXPECT_EQ(question.defaultButton, 1);
        EXPECT_EQ(question.cancelButton, 1);
        EXPECT_EQ(question.destructiveButton, SourceQuestions::goAhead);
    }
}

TEST(SourceQuestions, NamedPeopleGoOnlyWhenNoneOfTheirFacesIsLeft)
{
    // Faces refer to a person by id, so each record needs an id of its own.
    const auto person = [](const char* name) {
        PersonRecord record;
        record.id = QUuid::createUuid();
        record.name = name;
        return record;
    };
    // "Person 3" is a name the user did not give. Its only face goes too, but it must not be
    // listed as a loss.
    const QList<PersonRecord> persons{person("Gone"), person("Stays"), person("Person 3")};
    const auto face = [](const PersonRecord& on, const char* photo) {
        FaceRecord record;
        record.personID = on.id;
        record.assetLocalIdentifier = photo;
        return record;
    };
    QList<FaceRecord> faces;
    for (const PersonRecord& on : persons)
        faces.append(face(on, "file:/a/1.jpg"));
    // All three people are on 1.jpg, and only "Stays" has a second face, on 2.jpg. When 1.jpg
    // goes, "Gone" is the one named person left without a face.
    faces.append(face(persons.at(1), "file:/b/2.jpg"));
    EXPECT_EQ(SourceQuestions::namedPeopleOnlyOn({"file:/a/1.jpg"}, faces, persons), QStringList{"Gone"});
}

TEST(ReconnectedPhotos, TheOldFolderIsTheClosestOneAboveThePhotosThatBearsTheSourcesName)
{
    struct Case {
        QStringList paths;
        const char* name;
        const char* folder;
    };
    // In the second case the photos share the folder 2019, but the search goes on upwards to the
    // one named photos. In the third, two folders have that name and the nearer one wins. In the
    // fourth, no folder of that name is above both photos, so the result is empty, as it is for no
    // match or no paths.
    const Case cases[] = {
        {{"/home/u/photos/a.jpg", "/home/u/photos/2019/b.jpg"}, "photos", "/home/u/photos"},
        {{"/home/u/photos/2019/a.jpg", "/home/u/photos/2019/b.jpg"}, "photos", "/home/u/photos"},
        {{"/m/photos/x/photos/a.jpg"}, "photos", "/m/photos/x/photos"},
        {{"/home/u/photos/a.jpg", "/srv/b.jpg"}, "photos", ""},
        {{"/home/u/pics/a.jpg"}, "photos", ""},
        {{}, "photos", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReconnectedPhotos::folderHolding(c.paths, c.name), QString::fromLatin1(c.folder)) << c.paths.join(' ').toStdString();
}

// A source whose folder was renamed on disk: its bookmark no longer resolves.
class SourceReconnection : public EngineFixture {
protected:
    void SetUp() override
    {
        // An override replaces the base's set-up, so it has to call it itself.
        EngineFixture::SetUp();
        // The folder is never created, just as after a rename on disk.
        old = dir.filePath("photos");
        source = folderSource(old);
        // Only this source's bookmark fails. The one made for the newly chosen folder can be
        // resolved.
        access->unresolvable.insert(source.bookmarkData);
        storeSources({source});
        settings->setStringList("Trelvane.enabledSourceLabels", {"photos"});
    }

    // A photo of the old folder, with one face of the person.
    QString addOldPhoto(const QString& relative, const PersonRecord& person, std::optional<QString> hash = {},
                        std::optional<qint64> size = {})
    {
        // The identifier is made from the path alone, and no file is written.
        const QString id = fileId(old + '/' + relative);
        addPhoto(data, id, "photos");
        // Without a hash and a size, which is the default, a photo can be found again only by its
        // relative path.
        data.assetInfo[id].duplicateHash = hash;
        data.assetInfo[id].fileSizeBytes = size;
        addFace(data, person, id);
        return id;
    }

    // An image file below the test's folder: its content hash and size.
    std::pair<QString, qint64> saveImage(const QString& relative, int shade)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(QColor(shade, 90, 30));
        // The file type follows from the name's ending, here png. Two shades give different pixels
        // and so different contents.
        EXPECT_TRUE(image.save(path));
        // Taken from the file as saved, so they describe the same bytes that the reconnect will
        // find. A failed hash comes back as an empty string.
        return {currentDuplicateHash(path).value_or(QString()), QFileInfo(path).size()};
    }

    Engine& startWithPresenter()
    {
        auto with = collaborators();
        with.presenter = presenter;
        return start(with);
    }

    // Tells whether the task ended, not whether the source was reconnected: a cancelled question
    // also gives true. The engine must have been started before.
    bool reconnectTo(const QString& relative)
    {
        chooser->answers = {dir.filePath(relative)};
        auto task = engine->reconnectFolderSource(source.id);
        return finishes(task);
    }

    QStringList facesOf(const PersonRecord& person) const
    {
        QStringList photos;
        for (const FaceRecord& face : engine->scanData().faces)
            if (face.personID == person.id)
                photos.append(face.assetLocalIdentifier);
        // Sorted so that tests compare which photos a person is on, not the order in which the
        // faces are stored.
        photos.sort();
        return photos;
    }

    QString old;
    FolderSource source;
    // Built up in memory by the tests. The engine sees it only once it is passed to storeScanData,
    // before the start.
    LibraryScanData data;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

TEST_F(SourceReconnection, PhotosFoundByPathOrContentMoveWithTheirFacesAndNamesWithoutAQuestion)
{
    // Saved first, because its hash and size go into the record of the old photo c.png, which has
    // another name and another folder.
    const auto [hash, size] = saveImage("photos-2019/2020/moved.png", 200);
    const PersonRecord barack = addPerson(data, "Barack", fileId(old + "/a.jpg"));
    addOldPhoto("a.jpg", barack);
    addOldPhoto("2019/b.jpg", barack);
    // Moved into another subfolder as well as renamed: found by its content.
    addOldPhoto("c.png", barack, hash, size);
    storeScanData(data);
    makeFile("photos-2019/a.jpg");
    makeFile("photos-2019/2019/b.jpg");
    // A file with no counterpart among the old photos. If it were matched or added, it would show
    // up in the list of photos below.
    saveImage("photos-2019/other.png", 10); // another picture: not the photo

    Engine& e = startWithPresenter();
    ASSERT_TRUE(e.sourcesNeedingReconnect().contains(source.id));
    ASSERT_TRUE(reconnectTo("photos-2019"));

    // All three photos were found, so nothing would be lost and there is nothing to ask.
    EXPECT_TRUE(presenter->requests.empty());
    const QString renamed = dir.filePath("photos-2019");
    // Written in sorted order to match facesOf: digits come before letters, so 2019 and 2020 stand
    // before a.jpg.
    const QStringList expected{fileId(renamed + "/2019/b.jpg"), fileId(renamed + "/2020/moved.png"),
                               fileId(renamed + "/a.jpg")};
    EXPECT_EQ(facesOf(barack), expected);
    QStringList photos = e.scanData().assetInfo.keys();
    photos.sort();
    // Equality shows both that no old identifier is left and that other.png was not brought in.
    // New photos are a scan's work.
    EXPECT_EQ(photos, expected);
    for (const QString& photo : expected)
        EXPECT_EQ(e.scanData().assetInfo.value(photo).sourceLabel, "photos-2019");
    EXPECT_EQ(e.scanData().persons.at(0).representativeAssetID, fileId(renamed + "/a.jpg"));
    EXPECT_EQ(e.folderSources().at(0).name, "photos-2019");
    EXPECT_FALSE(e.sourcesNeedingReconnect().contains(source.id));
    // Still shown, under the new name, without waiting for a scan.
    EXPECT_EQ(e.enabledSourceLabels(), Engine::LabelSet({"photos-2019"}));
    ASSERT_EQ(e.people().size(), 1);
    EXPECT_EQ(e.people().at(0).name, "Barack");
    EXPECT_EQ(e.photoCounts().value(barack.id), 3);
    e.finishSaving();
    EXPECT_EQ(storedScanData().assetInfo.keys().size(), 3);
    EXPECT_TRUE(storedScanData().assetInfo.contains(fileId(renamed + "/2020/moved.png")));
}

TEST_F(SourceReconnection, PhotosNotFoundAreToldFirstAndCancelKeepsEverything)
{
    // Barack is on both photos, Tony and "Person 3" only on the missing one. The question should
    // therefore name Tony alone: Barack keeps a face, and the third has no name given by the user.
    const PersonRecord barack = addPerson(data, "Barack", fileId(old + "/a.jpg"));
    const PersonRecord tony = addPerson(data, "Tony", fileId(old + "/gone.jpg"));
    const PersonRecord unnamed = addPerson(data, "Person 3", fileId(old + "/gone.jpg"));
    const QString found = addOldPhoto("a.jpg", barack);
    const QString gone = addOldPhoto("gone.jpg", tony);
    addFace(data, unnamed, gone);
    addFace(data, barack, gone);
    storeScanData(data);
    // Only a.jpg exists in the new folder, so gone.jpg is the one photo not found.
    makeFile("photos-2019/a.jpg");

    Engine& e = startWithPresenter();
    ASSERT_TRUE(reconnectTo("photos-2019"));
    ASSERT_EQ(presenter->requests.size(), 1u);
    EXPECT_EQ(presenter->requests.at(0).message,
              SourceQuestions::reconnect("photos", "photos-2019", 1, {"Tony"}).message);
    // Cancel, the default: nothing changed.
    EXPECT_EQ(e.folderSources().at(0).name, "photos");
    // The new bookmark must not be kept on Cancel, or the next start would open the new folder
    // under the old name.
    EXPECT_EQ(e.folderSources().at(0).bookmarkData, source.bookmarkData);
    EXPECT_TRUE(e.sourcesNeedingReconnect().contains(source.id));
    EXPECT_EQ(e.scanData().assetInfo.keys().size(), 2);
    EXPECT_TRUE(e.scanData().assetInfo.contains(found));
    EXPECT_EQ(e.scanData().assetInfo.value(gone).sourceLabel, "photos");
    EXPECT_EQ(ScanSourceStore(*settings, "Trelvane.folderSources").load().at(0).name, "photos");

    // Reconnect after all: the missing photo stays, under the new name, for the next scan.
    presenter->answer = SourceQuestions::goAhead;
    ASSERT_TRUE(reconnectTo("photos-2019"));
    ASSERT_EQ(presenter->requests.size(), 2u);
    const QString renamed = fileId(dir.filePath("photos-2019/a.jpg"));
    // The renamed photo comes first because "-" sorts before "/", so "photos-2019/" stands before
    // "photos/".
    EXPECT_EQ(facesOf(barack), QStringList({renamed, gone}));
    // The missing photo keeps its old identifier, as there is no new path for it. Only its label
    // changes.
    EXPECT_EQ(facesOf(tony), QStringList{gone});
    EXPECT_EQ(e.scanData().assetInfo.value(gone).sourceLabel, "photos-2019");
    // Reconnecting drops nobody. The people the question warned about go only when a scan removes
    // the photo.
    EXPECT_EQ(e.scanData().persons.size(), 3);
    EXPECT_FALSE(e.sourcesNeedingReconnect().contains(source.id));
}

} // namespace
