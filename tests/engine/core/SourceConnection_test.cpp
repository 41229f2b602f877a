/*
 * Checks how the engine tells a folder source it can read from one that is out of reach, and which
 * reason it gives. The fixture keeps two sets of paths, the mount points a walk once saw and the
 * drives mounted now. startWithDrives writes the first set into the settings and gives the engine
 * a folder scan service whose device lookup reads the second. A test fills the first set before
 * the start, but may change the second while the engine runs and then call restoreFolderAccess to
 * have the change noticed.
 */
#include "engine/EngineFixture.h"

#include "engine/FolderPaths.h"
#include "engine/SourceMountPoints.h"
#include "services/folders/FolderScanService.h"
#include "services/records/PhotoIdentifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <functional>

namespace {

using Absence = SourceConnection::Absence;

// Folder sources as the engine finds them at start: some on drives a walk once saw, mounted
// or not now. A mounted drive is a folder on a device of its own.
class SourceConnectionTest : public EngineFixture {
public:
    // Public, like the other helpers, because the lambdas in sourceCases call them from outside
    // the class.
    void remember(const QString& mountPoint) { remembered.insert(mountPoint); }
    void mount(const QString& folder) { drives.insert(folder); }
    void unplug(const QString& folder) { drives.remove(folder); }
    static QString folderAt(const QString& path)
    {
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning QString cannot do.
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    static void fileAt(const QString& path)
    {
        // Opening a file for writing does not create its folders, so they are made first.
        folderAt(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }

    FullLibraryScanViewModel& startWithDrives()
    {
        // Stored before the engine is built, so that it starts with these mount points as if an
        // earlier run had left them.
        SourceMountPoints::store(*settings, remembered);
        auto with = collaborators();
        // The lambda reads the set through `this` at each call, so mount and unplug also affect an
        // engine that is already running. With "/r/drive" mounted, "/r/drive" and "/r/drive/x" are
        // on device 2 while "/r" is on device 1.
        with.folderScan = std::make_shared<FolderScanService>([this](const QString& folder) -> std::optional<quint64> {
            for (const QString& drive : std::as_const(drives))
                if (folder == drive || FolderPaths::isInside(folder, drive))
                    return 2;
            return 1;
        });
        return start(with);
    }

    QSet<QString> remembered;
    QSet<QString> drives;
};

struct SourceCase {
    const char* what;
    // Lays out the source's folder below `root` and returns it.
    std::function<QString(SourceConnectionTest&, const QString& root)> layOut;
    // No value means that the source is expected to be connected.
    std::optional<Absence> expected;
};

const SourceCase sourceCases[] = {
    {"a folder that is gone", [](SourceConnectionTest&, const QString& root) { return root + "/gone"; },
     Absence::unreachable},
    {"the empty mount point of a drive a walk saw",
     [](SourceConnectionTest& t, const QString& root) {
         // Remembered but not mounted, so the folder is on the same device as its parent and has
         // nothing in it.
         t.remember(root + "/drive");
         return SourceConnectionTest::folderAt(root + "/drive");
     },
     Absence::driveNotConnected},
    {"the same, holding only a hidden entry the walk skips",
     [](SourceConnectionTest& t, const QString& root) {
         t.remember(root + "/drive");
         SourceConnectionTest::folderAt(root + "/drive/.Trash-1000");
         return root + "/drive";
     },
     Absence::driveNotConnected},
    {"a drive a walk saw, mounted now",
     [](SourceConnectionTest& t, const QString& root) {
         t.remember(root + "/drive");
         // The folder is as empty as in the second case. Only the device number differs, so an
         // empty drive must still count as connected.
         t.mount(root + "/drive");
         return SourceConnectionTest::folderAt(root + "/drive");
     },
     std::nullopt},
    {"a drive's old mount point that now holds the user's files",
     [](SourceConnectionTest& t, const QString& root) {
         // Remembered and not mounted, like the second case, but a visible file is enough to make
         // it an ordinary folder.
         t.remember(root + "/drive");
         SourceConnectionTest::fileAt(root + "/drive/a.jpg");
         return root + "/drive";
     },
     std::nullopt},
    {"an empty folder no walk found a drive at",
     [](SourceConnectionTest&, const QString& root) { return SourceConnectionTest::folderAt(root + "/empty"); },
     std::nullopt},
};

TEST_F(SourceConnectionTest, TellsWhichSourcesAreNotConnectedAndWhy)
{
    for (const SourceCase& c : sourceCases) {
        SCOPED_TRACE(c.what);
        // Each case gets a folder of its own, so nothing laid out by an earlier one is found. "a
        // drive's old" becomes "a-drive-s-old".
        const QString root = dir.filePath(QString::fromLatin1(c.what).replace(u' ', u'-').replace(u'\'', u'-'));
        ASSERT_TRUE(QDir().mkpath(root));
        // One fixture object serves all cases, so paths left from the case before would change the
        // result of this one.
        remembered.clear();
        drives.clear();
        const QString folder = c.layOut(*this, root);
        const FolderSource source = folderSource(folder);
        storeSources({source});
        auto& e = startWithDrives();
        EXPECT_EQ(e.folderAbsence(source.id), c.expected);
        // The three answers have to agree: a source with an absence needs reconnecting and has no
        // open folder, and one without an absence is the reverse.
        EXPECT_EQ(e.sourcesNeedingReconnect().contains(source.id), c.expected.has_value());
        EXPECT_EQ(e.activeFolderAccess().contains(source.id), !c.expected.has_value());
    }
}

// Plugged in again while Trelvane runs: the next reopen finds the drive, and the source is
// connected once more; unplugged again, it is out of reach with the drive's reason.
TEST_F(SourceConnectionTest, FollowsTheDriveOutAndBackIn)
{
    // The folder itself exists throughout the test. Only the device lookup changes when the drive
    // is mounted or unplugged.
    const QString drive = folderAt(dir.filePath("drive"));
    remember(drive);
    const FolderSource source = folderSource(drive);
    storeSources({source});
    auto& e = startWithDrives();
    ASSERT_EQ(e.folderAbsence(source.id), Absence::driveNotConnected);

    // Created after the start, so it counts only the signals that the two reopenings send.
    QSignalSpy changed(&e, &FullLibraryScanViewModel::sourcesNeedingReconnectChanged);
    mount(drive);
    e.restoreFolderAccess();
    EXPECT_FALSE(e.folderAbsence(source.id));
    EXPECT_EQ(e.activeFolderAccess().value(source.id), drive);
    EXPECT_EQ(changed.size(), 1);

    unplug(drive);
    e.restoreFolderAccess();
    EXPECT_EQ(e.folderAbsence(source.id), Absence::driveNotConnected);
    EXPECT_FALSE(e.activeFolderAccess().contains(source.id));
    // The count adds up over the test: one signal for the drive coming back, one for its going.
    EXPECT_EQ(changed.size(), 2);
}

// Which missing photo is out of reach, and behind what: its source, or a drive inside a source.
TEST_F(SourceConnectionTest, NamesWhatKeepsAPhotoOutOfReach)
{
    const QString away = folderAt(dir.filePath("Away"));
    const QString home = folderAt(dir.filePath("Home"));
    const QString camera = folderAt(home + "/camera"); // a drive inside a source, unplugged
    // Both are remembered and neither is mounted. Away is a source itself, while camera only lies
    // inside the source Home, which stays connected.
    remember(away);
    remember(camera);
    fileAt(home + "/here.jpg");
    storeSources({folderSource(away), folderSource(home)});
    LibraryScanData data;
    // `expected` is the name to show for what is missing. For camera/b.jpg that is "camera",
    // although the photo carries the label Home.
    const struct {
        QString path;
        QString label;
        std::optional<QString> expected;
    } photos[] = {
        {away + "/a.jpg", "Away", "Away"},
        {camera + "/b.jpg", "Home", "camera"},
        {home + "/deleted.jpg", "Home", std::nullopt}, // gone by hand from a connected source
        {home + "/here.jpg", "Home", std::nullopt},    // there
    };
    for (const auto& photo : photos)
        addPhoto(data, PhotoIdentifier::forFile(photo.path), photo.label);
    storeScanData(data);
    auto& e = startWithDrives();
    for (const auto& photo : photos)
        EXPECT_EQ(e.notConnectedDriveOf(PhotoIdentifier::forFile(photo.path)), photo.expected) << photo.path.toStdString();
    // A library item gets no drive, even if its identifier reads like a file name.
    EXPECT_FALSE(e.notConnectedDriveOf(PhotoIdentifier::forLibraryItem("x.jpg")));
}

} // namespace
