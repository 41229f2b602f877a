/*
 * Runs one parameterized test over a table of accidents, each a set of lambdas that drive the
 * fixture's public helpers. The files and folders are real ones below the test's folder, while
 * drives exist only as entries in a map that the scan service's device lookup reads. The steps
 * have a fixed order: layOut before the first engine starts, happen between the two engines,
 * onRestart once the second is up but has not scanned. The expected identifiers are worked out
 * from the first scan and then compared with what the second engine holds and what it stored.
 */
#include "LibraryFolderFixture.h"

#include "engine/FolderPaths.h"
#include "engine/RecordingPresenter.h"
#include "engine/SourceQuestions.h"
#include "services/records/PhotoIdentifier.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

// What befalls folders of photos on disk: a move, a drive unplugged, a folder emptied. After
// each, the person the user named is still on the same photos, or the user was asked before
// anything went.
//
// Every accident starts alike: three exact copies of one face (a-7, b-7 and c-7) and one
// other face (8) are laid out, scanned, and the person on the copies is named. The accident
// happens, Trelvane starts again and scans.
class FolderAccidents : public LibraryFolderFixture, public ::testing::WithParamInterface<int> {
public:
    // Below the test's folder.
    QString path(const QString& relative) const { return dir.filePath(relative); }
    // The empty case leaves no slash at the end, as saveImages adds its own before each file name.
    QString library(const QString& relative) const { return relative.isEmpty() ? libraryRoot : libraryRoot + u'/' + relative; }
    void addSource(const QString& relative)
    {
        // The whole list is stored again after each addition, and the order of the calls counts:
        // reconnect takes the first source and removeSource goes by index.
        sources.append(folderSource(makeFolder(relative)));
        storeSources(sources);
    }
    void saveImages(const QString& folder, std::initializer_list<const char*> names)
    {
        // The number after the dash picks the image and the full name becomes the file's: "a-7"
        // saves namedImage(7) as a-7.png, so names with the same number hold the same picture.
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* name : names)
            ASSERT_TRUE(namedImage(QString::fromLatin1(name).section(u'-', 1).toInt())
                            .save(folder + u'/' + QString::fromLatin1(name) + ".png"));
    }
    void saveNamedCopies(const QString& folder) { saveImages(folder, {"a-7", "b-7", "c-7"}); }
    void move(const QString& from, const QString& to)
    {
        // Takes full paths, unlike renameFolder. The target's parent is made first because a
        // rename creates no folders.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
        ASSERT_TRUE(QFile::rename(from, to));
    }
    void removeNamedCopies(const QString& folder)
    {
        // Only the files go. The folder stays, which is how an empty mount point is made.
        for (const char* name : {"a-7", "b-7", "c-7"})
            ASSERT_TRUE(QFile::remove(folder + u'/' + QString::fromLatin1(name) + ".png"));
    }
    void renameFolder(const QString& from, const QString& to) { ASSERT_TRUE(QDir().rename(path(from), path(to))); }
    // Library → Reconnect on the first source, choosing `folder`; any question gets its default.
    void reconnect(const QString& folder)
    {
        // The chooser's answer has to be in place before the engine is asked to reconnect, since
        // the call itself names no folder.
        chooser->answers = {path(folder)};
        auto task = engine->reconnectFolderSource(sources.first().id);
        ASSERT_TRUE(finishes(task));
    }
    // The source's Remove button in the sources sheet; any question gets its default.
    void removeSource(int index)
    {
        auto task = engine->removeFolderSource(sources.at(index));
        ASSERT_TRUE(finishes(task));
    }
    // One recorder serves both engines of a test and nothing here clears it, so a check that
    // requests is empty also covers the first scan.
    void answerQuestions() { presenter = asked; }
    // The engine running now, and the sources as the test added them.
    FullLibraryScanViewModel& running() const { return *engine; }
    const QList<FolderSource>& added() const { return sources; }
    std::shared_ptr<RecordingPresenter> asked = std::make_shared<RecordingPresenter>();

    // A drive mounted at the folder: it and everything below it are on a device of their own.
    void mountDrive(const QString& folder) { drives.insert(folder, 2); }
    // Changes only the device number reported for the folder. The accident has to remove or move
    // the files itself.
    void unplugDrive(const QString& folder) { drives.remove(folder); }
    // A drive unplugged where the system takes its mount folder away with it.
    void unplugDriveAndFolder(const QString& relative)
    {
        move(path(relative), path("unplugged"));
        unplugDrive(path(relative));
    }

protected:
    void SetUp() override
    {
        LibraryFolderFixture::SetUp();
        // The lookup reads the map at each call, so a drive mounted or unplugged later counts
        // without a new service. With Pictures/camera mounted, Pictures is on device 1 and
        // Pictures/camera and what lies below it on 2; once unplugged, all are on 1.
        folderScan = std::make_shared<FolderScanService>([this](const QString& folder) -> std::optional<quint64> {
            for (auto it = drives.cbegin(); it != drives.cend(); ++it)
                if (folder == it.key() || FolderPaths::isInside(folder, it.key()))
                    return it.value();
            return 1;
        });
    }

    // Full path of each mount folder and its device number. A folder neither listed nor inside a
    // listed one is on device 1.
    QHash<QString, quint64> drives;
};

// The last two members have defaults, so an entry may end after happen. One that sets onRestart
// must spell out after as well, even if it only returns the identifier, because the members are
// filled in order.
struct Accident {
    const char* what;
    std::function<void(FolderAccidents&)> layOut;
    std::function<void(FolderAccidents&)> happen;
    // Where a photo of the named person is after the accident: its identifier then.
    std::function<QString(FolderAccidents&, const QString&)> after = [](FolderAccidents&, const QString& id) {
        return id;
    };
    // What the user does once Trelvane is back, before the scan.
    std::function<void(FolderAccidents&)> onRestart = [](FolderAccidents&) {};
};

void layOutAskingSource(FolderAccidents& t)
{
    t.answerQuestions();
    t.addSource("Pictures");
    t.saveImages(t.path("Pictures"), {"d-8"});
    t.saveNamedCopies(t.path("Pictures"));
}

QString fileIdentifier(const QString& path) { return PhotoIdentifier::forFile(path); }

// Two sources named "photos": the first on the home disk, holding an image of its own; the
// second on a drive, holding the named person.
void layOutSameNamedSources(FolderAccidents& t)
{
    // The home source is added first, which makes it the one that reconnect and removeSource(0)
    // act on. The drive's source is the bystander whose photos must stay.
    t.answerQuestions();
    t.addSource("home/photos");
    t.saveImages(t.path("home/photos"), {"d-8"});
    t.addSource("drive/photos");
    t.saveNamedCopies(t.path("drive/photos"));
    t.mountDrive(t.path("drive/photos"));
}

const Accident accidents[] = {
    {"the library's photos moved into a subfolder",
     [](FolderAccidents& t) {
         t.saveNamedCopies(t.library(""));
         t.saveImages(t.library(""), {"d-8"});
     },
     [](FolderAccidents& t) {
         // The identifier is expected to follow the file: a-7.png at the library's root becomes
         // photos:2019/a-7.png. The other face's d-8.png stays where it was.
         for (const char* name : {"a-7.png", "b-7.png", "c-7.png"})
             t.move(t.library(name), t.library(QStringLiteral("2019/") + name));
     },
     [](FolderAccidents&, const QString& id) { return "photos:2019/" + PhotoIdentifier::rest(id); }},
    {"a folder source's photos moved into a subfolder",
     [](FolderAccidents& t) {
         t.addSource("Pictures");
         t.saveNamedCopies(t.path("Pictures"));
         t.saveImages(t.path("Pictures"), {"d-8"});
     },
     [](FolderAccidents& t) {
         for (const char* name : {"a-7.png", "b-7.png", "c-7.png"})
             t.move(t.path("Pictures/") + name, t.path("Pictures/2019/") + name);
     },
     [](FolderAccidents& t, const QString& id) {
         // Only the file name is kept from the old identifier and put behind the new folder, so
         // Pictures/a-7.png is expected as Pictures/2019/a-7.png.
         return fileIdentifier(t.path("Pictures/2019/") + QFileInfo(PhotoIdentifier::rest(id)).fileName());
     }},
    {"a drive mounted inside a source unplugged, its empty mount point left",
     [](FolderAccidents& t) {
         t.addSource("Pictures");
         t.saveImages(t.path("Pictures"), {"d-8"});
         t.saveNamedCopies(t.path("Pictures/camera"));
         t.mountDrive(t.path("Pictures/camera"));
     },
     [](FolderAccidents& t) {
         // The files vanish and the folder's device goes from 2 to 1. With no after given, the
         // person must keep the old identifiers although no file is there.
         t.removeNamedCopies(t.path("Pictures/camera"));
         t.unplugDrive(t.path("Pictures/camera"));
     }},
    {"a drive unplugged from over a folder with an image of its own",
     [](FolderAccidents& t) {
         t.addSource("Pictures");
         t.saveImages(t.path("Pictures"), {"d-8"});
         t.saveNamedCopies(t.path("Pictures/camera"));
         t.mountDrive(t.path("Pictures/camera"));
     },
     [](FolderAccidents& t) {
         t.removeNamedCopies(t.path("Pictures/camera"));
         t.unplugDrive(t.path("Pictures/camera"));
         // The folder is not empty at the next scan, so emptiness alone cannot tell that the drive
         // is gone; the device number still differs.
         t.saveImages(t.path("Pictures/camera"), {"e-9"});
     }},
    {"a folder inside a source emptied, which an unplugged drive's mount point looks like",
     [](FolderAccidents& t) {
         t.addSource("Pictures");
         t.saveImages(t.path("Pictures"), {"d-8"});
         // No drive is mounted here: the device is 1 before and after, and only the emptied folder
         // hints at what happened.
         t.saveNamedCopies(t.path("Pictures/2015"));
     },
     [](FolderAccidents& t) { t.removeNamedCopies(t.path("Pictures/2015")); }},
    {"a folder source's own folder emptied",
     [](FolderAccidents& t) {
         t.addSource("Pictures");
         t.saveNamedCopies(t.path("Pictures"));
     },
     [](FolderAccidents& t) { t.removeNamedCopies(t.path("Pictures")); }},
    {"a folder source renamed on disk, then reconnected to its new name",
     layOutAskingSource,
     [](FolderAccidents& t) { t.renameFolder("Pictures", "Pictures-2019"); },
     [](FolderAccidents& t, const QString& id) {
         return fileIdentifier(t.path("Pictures-2019/") + QFileInfo(PhotoIdentifier::rest(id)).fileName());
     },
     [](FolderAccidents& t) {
         // All four photos are in the new folder under their old names, so reconnecting has no
         // loss to ask about.
         t.reconnect("Pictures-2019");
         EXPECT_TRUE(t.asked->requests.empty());
     }},
    {"a renamed folder that lost a photo, reconnected: the user is asked, and Cancel keeps all",
     layOutAskingSource,
     [](FolderAccidents& t) {
         t.renameFolder("Pictures", "Pictures-2019");
         // One photo of four is now missing from the new folder. It is not the named person's, yet
         // reconnecting must still ask.
         ASSERT_TRUE(QFile::remove(t.path("Pictures-2019/d-8.png")));
     },
     [](FolderAccidents&, const QString& id) { return id; },
     [](FolderAccidents& t) {
         t.reconnect("Pictures-2019");
         EXPECT_EQ(t.asked->requests.size(), 1u);
     }},
    {"two sources of one name, the drive of one unplugged, the other's folder deleted and that source removed",
     layOutSameNamedSources,
     [](FolderAccidents& t) {
         t.unplugDriveAndFolder("drive/photos");
         ASSERT_TRUE(QDir(t.path("home/photos")).removeRecursively());
     },
     [](FolderAccidents&, const QString& id) { return id; },
     [](FolderAccidents& t) {
         // The removed source held only d-8.png, so nothing of the named person is at stake and no
         // question is expected.
         t.removeSource(0);
         EXPECT_TRUE(t.asked->requests.empty());
         EXPECT_EQ(t.running().folderSources().size(), 1);
     }},
    {"two sources of one name, the drive of one unplugged, the other's folder renamed and reconnected",
     layOutSameNamedSources,
     [](FolderAccidents& t) {
         t.unplugDriveAndFolder("drive/photos");
         t.renameFolder("home/photos", "home/photos-2019");
     },
     [](FolderAccidents&, const QString& id) { return id; },
     [](FolderAccidents& t) {
         t.reconnect("home/photos-2019");
         // The drive's photos are not the renamed folder's missing ones.
         EXPECT_TRUE(t.asked->requests.empty());
         // Checked before the scan, so it shows what reconnecting alone did. An identifier that
         // had been dropped would give an empty label and fail too.
         for (const char* name : {"a-7", "b-7", "c-7"}) {
             const QString id = fileIdentifier(t.path("drive/photos/") + name + ".png");
             EXPECT_EQ(t.running().scanData().assetInfo.value(id).sourceLabel, "photos");
         }
     }},
    {"a source holding the named person removed: the user is asked, and Cancel keeps all",
     layOutAskingSource,
     [](FolderAccidents&) {},
     [](FolderAccidents&, const QString& id) { return id; },
     [](FolderAccidents& t) {
         t.removeSource(0);
         // Stops here if the count is wrong, as front() on an empty list is undefined.
         ASSERT_EQ(t.asked->requests.size(), 1u);
         EXPECT_TRUE(t.asked->requests.front().message.contains("Named"));
         EXPECT_EQ(t.running().folderSources().size(), 1);
     }},
    {"a renamed folder reconnected to the folder of another source: refused, and nothing changes",
     [](FolderAccidents& t) {
         // Pictures has to be added before Other, because reconnect acts on the first source.
         layOutAskingSource(t);
         t.addSource("Other");
         t.saveImages(t.path("Other"), {"e-9"});
     },
     [](FolderAccidents& t) { t.renameFolder("Pictures", "Pictures-2019"); },
     [](FolderAccidents&, const QString& id) { return id; },
     [](FolderAccidents& t) {
         t.reconnect("Other");
         ASSERT_EQ(t.asked->requests.size(), 1u);
         EXPECT_EQ(t.asked->requests.front().title.toStdString(),
                   SourceQuestions::alreadyASource(t.path("Other"), "Pictures").title.toStdString());
         EXPECT_EQ(t.running().folderSources(), t.added());
     }},
};

TEST_P(FolderAccidents, TheNamedPersonStaysOnTheSamePhotos)
{
    const Accident& accident = accidents[GetParam()];
    // The parameter is only an index, so this puts the accident's description into each failure
    // message.
    SCOPED_TRACE(accident.what);
    accident.layOut(*this);
    auto& before = startScanEngine();
    ASSERT_TRUE(runScanToEnd());
    // The copies' person is known by having three photos; the other images appear once each. The
    // id stays null if the first scan did not group the copies, and the test ends there.
    QUuid named;
    for (const PersonRecord& person : before.people())
        if (before.photoIdentifiers(person.id).size() == 3)
            named = person.id;
    ASSERT_FALSE(named.isNull());
    before.renamePerson(named, "Named");
    // Must be collected while the first engine lives, since before refers to it and dangles after
    // the reset.
    QStringList expected;
    for (const QString& photo : before.photoIdentifiers(named))
        expected.append(accident.after(*this, photo));
    expected.sort();
    // The name has to be written out before the engine goes, because the next one knows only what
    // was stored.
    before.finishSaving();
    engine.reset();

    accident.happen(*this);
    auto& e = startScanEngine();
    accident.onRestart(*this);
    ASSERT_TRUE(runScanToEnd());
    e.finishSaving();
    // Looked up by the id from the first run, so a new person made for the same faces would not
    // pass.
    QStringList photos = e.photoIdentifiers(named);
    photos.sort();
    EXPECT_EQ(photos.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    const auto person = std::find_if(e.people().cbegin(), e.people().cend(),
                                     [&](const PersonRecord& p) { return p.id == named; });
    ASSERT_NE(person, e.people().cend());
    EXPECT_EQ(person->name, "Named");
    // Reads the stored data rather than the engine's, hence the finishSaving above.
    for (const QString& photo : std::as_const(expected))
        EXPECT_TRUE(storedScanData().assetInfo.contains(photo)) << photo.toStdString();
}

// The range excludes its end and follows the table's size, so a new entry is run without a change
// here.
INSTANTIATE_TEST_SUITE_P(, FolderAccidents, ::testing::Range(0, int(std::size(accidents))));

} // namespace
