/*
 * Moves real files with FreedesktopTrash and then compares the TrashResult with what is on the
 * disk. A FaultyFileSystem handed to it can make a chosen call fail under a path, or present a
 * folder as a separate drive; the helpers here use Qt directly, so faults never touch the set-up
 * or the checks. All tests share the home Trash below the user's data location, and SetUp deletes
 * it with its contents, so nothing kept there survives a run. Tests that loop over cases call
 * SetUp again for each one, before they add drives or faults.
 */
#include "platform/desktop/FreedesktopTrash.h"

#include "platform/FaultyFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Call = FaultyFileSystem::Call;

// Creates missing parent folders and replaces what the file held before, so cases can reuse a
// path. An empty return means the file could not be opened.
QString makeFile(const QString& path, const QByteArray& bytes = "pixels")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return path;
}

// A missing file and an empty one both read as empty, so comparing with the expected bytes also
// proves that the file exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString homeTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

// The restore record a file in the Trash must have, complete.
void expectRecord(const QString& pathInTrash, const QString& recordedPath)
{
    const QFileInfo inTrash(pathInTrash);
    // "info" lies beside "files", so the record of files/photo.jpg is info/photo.jpg.trashinfo.
    const QString info = inTrash.dir().absoluteFilePath(QStringLiteral("../info/") + inTrash.fileName()
                                                        + QStringLiteral(".trashinfo"));
    const QList<QByteArray> lines = readAll(info).split('\n');
    // Three lines that each end in a newline split into four parts, the last one empty. The
    // assertion comes first because the indexes below rely on it.
    ASSERT_EQ(lines.size(), 4) << info.toStdString();
    EXPECT_EQ(lines[0], "[Trash Info]");
    // Skips the 5 characters of "Path=" and compares bytes, since a record holds the
    // percent-encoded file name as the disk has it. The date below starts after the 13 characters
    // of "DeletionDate=".
    EXPECT_EQ(QByteArray::fromPercentEncoding(lines[1].mid(5)), QFile::encodeName(recordedPath));
    EXPECT_TRUE(lines[1].startsWith("Path="));
    EXPECT_TRUE(QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)), Qt::ISODate).isValid()) << lines[2].data();
    EXPECT_TRUE(lines[2].startsWith("DeletionDate="));
    EXPECT_TRUE(lines[3].isEmpty());
}

// Every file in a Trash's info folder, so a test can see that nothing was left behind.
QStringList records(const QString& trash)
{
    // Hidden files are listed too, so a leftover whose name starts with a dot is noticed. A
    // missing folder gives an empty list.
    return QDir(trash + QStringLiteral("/info")).entryList(QDir::Files | QDir::Hidden);
}

class FreedesktopTrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this, names taken by an earlier test or case would change the numbering. The new
        // file system drops old faults and the old drive.
        QDir(homeTrash()).removeRecursively();
        fileSystem = std::make_shared<FaultyFileSystem>();
    }
    // A new folder that the Trash sees as a drive of its own.
    QString mountDrive()
    {
        // SetUp does not reset the counter, so each case of a loop gets a folder without the Trash
        // of the one before.
        const QString drive = dir.filePath(QStringLiteral("drive-%1").arg(++drives));
        QDir().mkpath(drive);
        fileSystem->drive = QFile::encodeName(drive);
        return drive;
    }

    // Lies in the home folder because the system's temporary folder is often another file system,
    // and a rename cannot cross from one to the other.
    QTemporaryDir dir{QDir::homePath() + QStringLiteral("/trash-XXXXXX")};
    std::shared_ptr<FaultyFileSystem> fileSystem;
    int drives = 0;
    const QByteArray uid = QByteArray::number(::getuid());
};

} // namespace

// A Trash that cannot take the file ends at once: the file stays, no record is left behind,
// and the problem is one the user can be told about.
TEST_F(FreedesktopTrashTest, BrokenTrashesKeepTheFileAndSayWhy)
{
    struct Case {
        const char* name;
        bool onDrive;
        std::function<void(const QString& root)> breakIt; // root: the drive, or the home Trash
        TrashProblem problem;
    };
    const QByteArray home = QFile::encodeName(homeTrash());
    // Obstacles come in two kinds: a real file where a folder is needed, and injected errors for
    // conditions such as a full disk that a test cannot easily bring about.
    const Case cases[] = {
        {"home Trash's info folder read-only", false,
         [&](const QString&) { fileSystem->faults.push_back({Call::createExclusive, home + "/info/", EACCES}); },
         TrashProblem::trashReadOnly},
        {"home Trash's info folder is a file", false,
         [&](const QString& root) { makeFile(root + QStringLiteral("/info")); }, TrashProblem::noTrash},
        {"full disk", false, [&](const QString&) { fileSystem->faults.push_back({Call::write, home, ENOSPC}); },
         TrashProblem::diskFull},
        {"full disk that takes writes and keeps nothing", false,
         [&](const QString&) { fileSystem->faults.push_back({Call::write, home, -1}); }, TrashProblem::diskFull},
        {"home Trash on another device after all", false,
         [&](const QString&) { fileSystem->faults.push_back({Call::rename, home, EXDEV}); }, TrashProblem::noTrash},
        {"a file where .Trash-$uid should be", true,
         [&](const QString& root) { makeFile(root + "/.Trash-" + uid); }, TrashProblem::noTrash},
        {"drive Trash's info folder is a file", true,
         [&](const QString& root) { makeFile(root + "/.Trash-" + uid + "/info"); }, TrashProblem::noTrash},
        {"read-only drive", true,
         [&](const QString& root) {
             // Here the Trash folder itself cannot be made, hence noTrash; trashReadOnly is
             // expected where the folder is there but refuses the record.
             fileSystem->faults.push_back({Call::makeDirectory, QFile::encodeName(root), EROFS});
         },
         TrashProblem::noTrash},
        {"drive Trash on another device", true,
         [&](const QString& root) {
             fileSystem->faults.push_back({Call::rename, QFile::encodeName(root), EXDEV});
         },
         TrashProblem::noTrash},
        {"full drive", true,
         [&](const QString& root) { fileSystem->faults.push_back({Call::write, QFile::encodeName(root), ENOSPC}); },
         TrashProblem::diskFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test, not per case. It must come before mountDrive and
        // breakIt, which change the file system object it creates.
        SetUp();
        const QString drive = c.onDrive ? mountDrive() : QString();
        const QString folder = c.onDrive ? drive + QStringLiteral("/photos") : dir.filePath(QStringLiteral("photos"));
        const QString photo = makeFile(folder + QStringLiteral("/photo.jpg"));
        const QString root = c.onDrive ? drive : homeTrash();
        // The home Trash exists in the drive cases too, so their failure also shows that it is not
        // used as a substitute for the drive's.
        QDir().mkpath(homeTrash());
        c.breakIt(root);

        const TrashResult result = FreedesktopTrash(fileSystem).moveToTrash(photo);

        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.problem, c.problem) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(photo));
        EXPECT_EQ(readAll(photo), "pixels");
        EXPECT_TRUE(result.pathInTrash.isEmpty());
        const QString trash = c.onDrive ? root + "/.Trash-" + uid : homeTrash();
        // Some cases put a file in place of "info" or prevent the folder from being made; there
        // are no records to look for then.
        if (QFileInfo(trash + QStringLiteral("/info")).isDir()) {
            EXPECT_TRUE(records(trash).isEmpty()) << records(trash).join(u' ').toStdString();
        }
    }
}

// Files go by rename into the Trash of their own drive, each with a complete restore record.
TEST_F(FreedesktopTrashTest, FilesGoToTheTrashOfTheirDrive)
{
    struct Case {
        const char* name;
        bool onDrive;
        bool sharedTrash; // the administrator made ".Trash" on the drive
        mode_t sharedMode;
        QString expectedTrash; // relative to the drive
    };
    // The two layouts differ: a user's own Trash has the uid in its name, while a shared one holds
    // a folder per uid.
    const QString own = QStringLiteral(".Trash-") + QString::number(::getuid());
    const QString inShared = QStringLiteral(".Trash/") + QString::number(::getuid());
    const Case cases[] = {
        {"home", false, false, 0, {}},
        {"drive without a Trash", true, false, 0, own},
        {"drive with a shared Trash", true, true, 01777, inShared},
        // Without the sticky bit, users could take each other's files: not used.
        {"drive with a shared Trash lacking the sticky bit", true, true, 0777, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const QString drive = c.onDrive ? mountDrive() : QString();
        if (c.sharedTrash) {
            QDir().mkpath(drive + QStringLiteral("/.Trash"));
            // The mode of a folder made by mkpath depends on the umask, so the exact bits, sticky
            // one included, are set afterwards.
            ASSERT_EQ(::chmod(QFile::encodeName(drive + QStringLiteral("/.Trash")).constData(), c.sharedMode), 0);
        }
        // The accents, spaces, "#" and "&" make the record's percent-encoding matter.
        const QString photo = makeFile((c.onDrive ? drive : dir.path()) + QStringLiteral("/Été 2020/#1 & more.jpg"));

        const TrashResult result = FreedesktopTrash(fileSystem).moveToTrash(photo);

        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.problem, TrashProblem::none);
        EXPECT_FALSE(QFileInfo::exists(photo));
        EXPECT_EQ(readAll(result.pathInTrash), "pixels");
        const QString trash = c.onDrive ? drive + u'/' + c.expectedTrash : homeTrash();
        // The name in "files" stays unencoded and loses its folder; only the record keeps that.
        // For a drive it reads "Été 2020/#1 & more.jpg" once decoded, without the drive and its
        // slash.
        EXPECT_EQ(result.pathInTrash, trash + QStringLiteral("/files/#1 & more.jpg"));
        // A drive's record is relative to the drive, so it still holds when mounted elsewhere.
        expectRecord(result.pathInTrash, c.onDrive ? photo.mid(drive.size() + 1) : photo);
    }
}

TEST_F(FreedesktopTrashTest, TakenNamesAreNumberedAndTheTriesAreBounded)
{
    const QString first = makeFile(dir.filePath(QStringLiteral("a/photo.jpg")));
    const QString second = makeFile(dir.filePath(QStringLiteral("b/photo.jpg")));
    // A file left in "files" without its record still keeps its name: nothing is replaced.
    const QString third = makeFile(dir.filePath(QStringLiteral("c/photo.jpg")), "third");
    // Shares its file system with the test, so the fault added further down affects this same
    // object.
    FreedesktopTrash trash(fileSystem);

    const TrashResult one = trash.moveToTrash(first);
    const TrashResult two = trash.moveToTrash(second);
    ASSERT_TRUE(one.ok && two.ok);
    EXPECT_EQ(QFileInfo(one.pathInTrash).fileName(), "photo.jpg");
    EXPECT_EQ(QFileInfo(two.pathInTrash).fileName(), "photo (2).jpg");
    expectRecord(two.pathInTrash, second);
    // Number 3 is now taken in "files" but free in "info". A check of the records alone would
    // choose it, and the rename would replace the orphan.
    makeFile(homeTrash() + QStringLiteral("/files/photo (3).jpg"), "orphan");
    const TrashResult three = trash.moveToTrash(third);
    ASSERT_TRUE(three.ok) << three.error.toStdString();
    EXPECT_EQ(QFileInfo(three.pathInTrash).fileName(), "photo (4).jpg");
    EXPECT_EQ(readAll(homeTrash() + QStringLiteral("/files/photo (3).jpg")), "orphan");
    // A record left for number 3 would pair the orphan with the path of another file.
    EXPECT_FALSE(QFileInfo::exists(homeTrash() + QStringLiteral("/info/photo (3).jpg.trashinfo")));

    // Every name taken: the move ends after its tries, the file where it was.
    const QString fourth = makeFile(dir.filePath(QStringLiteral("d/photo.jpg")));
    // Each attempt to create a record now reports a taken name, so without a limit the search for
    // a free number would not end.
    fileSystem->faults.push_back({Call::createExclusive, QFile::encodeName(homeTrash()), EEXIST});
    const TrashResult refused = trash.moveToTrash(fourth);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.problem, TrashProblem::tooManyNames);
    EXPECT_TRUE(QFileInfo::exists(fourth));
}

// A name near the file system's limit still leaves room for the record's ".trashinfo".
TEST_F(FreedesktopTrashTest, LongNamesAreShortenedToFitTheRecord)
{
    // Each é takes 2 bytes in UTF-8: 248 + 4 = 252. With the 10 bytes of ".trashinfo" that makes
    // 262, over the limit of 255, so at least four é must go: 240 + 4 + 10 = 254.
    const QString name = QString(124, QChar(0x00e9)) + QStringLiteral(".jpg"); // 252 bytes
    const QString photo = makeFile(dir.filePath(name));
    const TrashResult result = FreedesktopTrash(fileSystem).moveToTrash(photo);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const QString inTrash = QFileInfo(result.pathInTrash).fileName();
    EXPECT_TRUE(inTrash.endsWith(QStringLiteral(".jpg")));
    EXPECT_LE(QFile::encodeName(inTrash + QStringLiteral(".trashinfo")).size(), 255);
    // Only the name in the Trash is shortened; the record keeps the full one for restoring.
    expectRecord(result.pathInTrash, photo);
}

// The parent folder decides: if it is there, the file was deleted; if it is missing too, as with
// an unplugged drive, the file may still exist.
TEST_F(FreedesktopTrashTest, MissingFilesAreGoneOrUnreachable)
{
    FreedesktopTrash trash(fileSystem);
    QDir().mkpath(dir.filePath(QStringLiteral("here")));
    EXPECT_EQ(trash.moveToTrash(dir.filePath(QStringLiteral("here/deleted.jpg"))).problem, TrashProblem::gone);
    EXPECT_EQ(trash.moveToTrash(dir.filePath(QStringLiteral("unplugged/photo.jpg"))).problem,
              TrashProblem::unreachable);
}
