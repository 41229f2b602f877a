/*
 * Runs single deletions through the engine against a Trash whose file system calls can be made to
 * fail, and checks both the photo and the words shown. Each round of the table builds a fresh
 * FaultyFileSystem, an engine over it and two photos, then breaks the Trash, deletes one photo
 * under a deadline and compares outcome, message, scan data and Trash folder. The desktop
 * integration is shared by the engine and the photo library, so one set of faults reaches both
 * kinds of photo. The file system must exist before startOn(), which hands it over, while the
 * faults may follow.
 */
#include "engine/EngineFixture.h"
#include "platform/FaultyFileSystem.h"
#include "platform/desktop/FreedesktopIntegration.h"
#include "platform/desktop/Presenter.h"
#include "platform/photos/DirectoryPhotoLibrary.h"
#include "services/photos/PhotoLibraryService.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {

using Engine = FullLibraryScanViewModel;
using Outcome = Engine::DeleteOutcome;
using Call = FaultyFileSystem::Call;

// Answers the deletion alert in the user's place, so that deleting a library photo does not wait
// for a click.
class ConfirmingPresenter : public Presenter {
public:
    // The answer is the position of the "Delete" button; an alert without such a button would give
    // -1.
    QCoro::Task<int> present(AlertRequest request) override { co_return int(request.buttons.indexOf("Delete")); }
};

QString homeTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

// A file that can't be opened reads as empty, so comparing with "pixels" also fails when the file
// is missing.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Deletes as a screen does, holding the slot; nothing when the deletion did not end in time.
std::optional<Outcome> deleteWithinDeadline(Engine& engine, const QString& identifier)
{
    // The result is shared with the coroutine because that may still be running when the deadline
    // passes: it then writes into memory it owns a part of, not into a frame that has gone.
    auto outcome = std::make_shared<std::optional<Outcome>>();
    // The lambda captures nothing and takes what it needs as parameters, which are copied into the
    // coroutine frame. Captures would live in the lambda object and be lost if that went before
    // the coroutine ended.
    auto run = [](Engine& engine, QString identifier, std::shared_ptr<std::optional<Outcome>> outcome) -> QCoro::Task<> {
        auto acquiring = engine.acquireDeleteSlot();
        const Engine::DeleteSlot slot = co_await acquiring;
        auto deleting = engine.deletePhoto(identifier);
        *outcome = co_await deleting;
    };
    auto running = run(engine, identifier, outcome);
    // qWaitFor keeps the event loop turning while it waits, which the coroutine needs in order to
    // resume; after ten seconds the caller gets an empty optional.
    if (!QTest::qWaitFor([&] { return outcome->has_value(); }, 10000))
        return std::nullopt;
    return *outcome;
}

} // namespace

// A photo of the Photos Library and one of a folder source, both of Ann, deleted through the
// engine while the Trash is broken in the ways drives break it. Each delete ends in time: the
// photo is in place with a message that says why, or in the Trash with its way back.
class BrokenTrashTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The Trash lies outside the fixture's `dir`, so what an earlier test left there is
        // cleared by hand.
        QDir(homeTrash()).removeRecursively();
    }

    // Lays out both photos below `base`, stores scan data that names them and starts the engine.
    // The library folder has to exist before DirectoryPhotoLibrary is pointed at it, and making
    // lib.jpg creates it.
    Engine& startOn(const QString& base)
    {
        libraryPhoto = makeFileIn(base + QStringLiteral("/Photos Library.photoslibrary/lib.jpg"));
        folderPhoto = makeFileIn(base + QStringLiteral("/folder/photo.jpg"));
        storeSources({folderSource(base + QStringLiteral("/folder"))});
        LibraryScanData data;
        addPhoto(data, fileId(folderPhoto), QStringLiteral("folder"));
        addPhoto(data, QStringLiteral("photos:lib.jpg"), QStringLiteral("Apple Photos Library"));
        const PersonRecord ann = addPerson(data, QStringLiteral("Ann"), fileId(folderPhoto));
        addFace(data, ann, fileId(folderPhoto));
        addFace(data, ann, QStringLiteral("photos:lib.jpg"));
        storeScanData(data);

        Engine::Collaborators with = collaborators();
        // The bus connection is one that was never opened under that name, so the test needs no
        // session bus.
        auto desktop = std::make_shared<FreedesktopIntegration>(QDBusConnection(QStringLiteral("unused")), fileSystem);
        with.desktop = desktop;
        with.photoLibrary = std::make_shared<PhotoLibraryService>(std::make_shared<DirectoryPhotoLibrary>(
            base + QStringLiteral("/Photos Library.photoslibrary"), dir.filePath(QStringLiteral("index.bin")),
            std::make_shared<ConfirmingPresenter>(), desktop));
        return start(with);
    }

    static QString makeFileIn(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("pixels");
        return path;
    }

    // Looks for a trace of the photo in three places: its info, the scanned identifiers and the
    // faces. A deletion that forgot one of them would still be seen as holding the photo.
    bool holds(const QString& identifier) const
    {
        const LibraryScanData& data = engine->scanData();
        if (data.assetInfo.contains(identifier) || data.scannedAssetIDs.contains(identifier))
            return true;
        for (const auto& face : data.faces)
            if (face.assetLocalIdentifier == identifier)
                return true;
        return false;
    }

    std::shared_ptr<FaultyFileSystem> fileSystem = std::make_shared<FaultyFileSystem>();
    QString libraryPhoto;
    QString folderPhoto;
};

TEST_F(BrokenTrashTest, EveryDeleteEndsInTimeWithThePhotoInPlaceOrRestorable)
{
    const QByteArray uid = QByteArray::number(::getuid());
    const QByteArray home = QFile::encodeName(homeTrash());
    // One way to break the Trash and what must come of it. `breakIt` runs once the engine has
    // started, and `onDrive` makes the folder of the round count as a drive of its own.
    struct Case {
        const char* name;
        bool onDrive;
        std::function<void(const QString& drive)> breakIt;
        Outcome outcome;
        QString words; // what the message must say
    };
    // The lambdas reach `fileSystem` through the fixture when they run, so a fault lands in the
    // object made for that round. The photo deleted by hand has nothing to break here: its path
    // depends on the kind of photo, so the loop removes it.
    const Case cases[] = {
        {"a working Trash", false, [](const QString&) {}, Outcome::deleted, {}},
        {"read-only info folder", false,
         [&](const QString&) { fileSystem->faults.push_back({Call::createExclusive, home + "/info/", EACCES}); },
         Outcome::kept, QStringLiteral("the Trash can't be written to, so the photo was kept where it is.")},
        {"a file where .Trash-$uid should be", true,
         [&](const QString& drive) { makeFileIn(drive + "/.Trash-" + uid); }, Outcome::kept,
         QStringLiteral("the drive that holds this photo has no Trash that can be used, so the photo was kept where it "
                        "is.")},
        {"a full disk", false, [&](const QString&) { fileSystem->faults.push_back({Call::write, home, ENOSPC}); },
         Outcome::kept, QStringLiteral("the disk is full")},
        {"a drive with no Trash on its device", true,
         [&](const QString& drive) { fileSystem->faults.push_back({Call::rename, QFile::encodeName(drive), EXDEV}); },
         Outcome::kept, QStringLiteral("the drive that holds this photo has no Trash that can be used")},
        {"a Trash that holds every name tried", false,
         [&](const QString&) { fileSystem->faults.push_back({Call::createExclusive, home + "/info/", EEXIST}); },
         Outcome::kept, QStringLiteral(".jpg\u201D, so the photo was kept where it is.")},
        {"a photo deleted by hand", false,
         [&](const QString&) {}, Outcome::alreadyGone, QStringLiteral("This photo was already gone")},
    };
    for (const Case& c : cases) {
        for (const bool fromLibrary : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fromLibrary ? ", library photo" : ", folder photo"));
            // The engine of the previous round goes before its file system and its Trash are
            // replaced.
            engine.reset();
            fileSystem = std::make_shared<FaultyFileSystem>();
            // With an empty Trash there is no name to collide with, so the checks below can expect
            // the photo under its own file name.
            QDir(homeTrash()).removeRecursively();
            const QString base = dir.filePath(QStringLiteral("%1-%2").arg(c.name).arg(fromLibrary));
            if (c.onDrive)
                fileSystem->drive = QFile::encodeName(base);
            Engine& e = startOn(base);
            c.breakIt(base);
            const QString identifier = fromLibrary ? QStringLiteral("photos:lib.jpg") : fileId(folderPhoto);
            const QString path = fromLibrary ? libraryPhoto : folderPhoto;
            if (c.outcome == Outcome::alreadyGone)
                QFile::remove(path);

            const std::optional<Outcome> outcome = deleteWithinDeadline(e, identifier);

            ASSERT_TRUE(outcome.has_value()) << "the delete did not end";
            EXPECT_EQ(*outcome, c.outcome);
            if (c.outcome == Outcome::kept) {
                EXPECT_EQ(readAll(path), "pixels");
                EXPECT_TRUE(holds(identifier));
                // Only a part of the message is compared, as the words must fit both kinds of
                // photo: `.jpg” , so the photo was kept` style endings match lib.jpg as well as
                // photo.jpg.
                EXPECT_TRUE(e.statusText().contains(c.words)) << e.statusText().toStdString();
                // The photo is named by its file name; its folders are the user's business.
                EXPECT_FALSE(e.statusText().contains(base)) << e.statusText().toStdString();
                // The system's own text for EXDEV speaks of a cross-device link, which must not
                // reach the user.
                EXPECT_FALSE(e.statusText().contains(QStringLiteral("cross-device")));
                // Some cases fail before the info folder is made. Where it exists it must be
                // empty: a record left behind would describe a photo that never came to the Trash.
                if (QFileInfo(homeTrash() + QStringLiteral("/info")).isDir()) {
                    EXPECT_TRUE(QDir(homeTrash() + QStringLiteral("/info")).isEmpty());
                }
                continue;
            }
            // Gone from Trelvane at once, faces and all.
            EXPECT_FALSE(holds(identifier));
            EXPECT_FALSE(QFileInfo::exists(path));
            if (c.outcome == Outcome::alreadyGone) {
                EXPECT_TRUE(e.statusText().startsWith(c.words)) << e.statusText().toStdString();
                continue;
            }
            const QString name = QFileInfo(path).fileName();
            EXPECT_EQ(readAll(homeTrash() + QStringLiteral("/files/") + name), "pixels");
            const QByteArray record = readAll(homeTrash() + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
            // The path is percent-encoded with its slashes kept, so the folder part "a working
            // Trash" is written as "a%20working%20Trash".
            EXPECT_TRUE(record.startsWith("[Trash Info]\nPath=" + QFile::encodeName(path).toPercentEncoding("/")
                                          + "\nDeletionDate="))
                << record.data();
            EXPECT_TRUE(record.endsWith('\n'));
        }
    }
}
