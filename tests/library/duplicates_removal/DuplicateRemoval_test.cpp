/*
 * Runs duplicate removal on real files in a temporary folder. The first tests exercise the guard
 * alone: given the marked photos, their groups and the facts recorded at scan time, it decides
 * which photos may go and gives a reason for those that stay. The later ones put the engine's
 * deletion behind that guard, with a fake desktop recording what is trashed. There a removal waits
 * for the engine's delete slot and reports through a finished signal, so tests hold the slot to
 * fix the order of events and attach their spies before starting.
 */
#include "engine/EngineFixture.h"
#include "engine/EngineWorkers.h"
#include "library/duplicates/DuplicateRemoval.h"
#include "library/duplicates/DuplicateTexts.h"
#include "library/duplicates/RemovalGuard.h"
#include "engine/PhotoFingerprint.h"
#include "platform/FakeDesktopIntegration.h"
#include "platform/PoolHold.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Criteria = FullLibraryScanViewModel::DuplicateMatchingCriteria;
using Groups = RemovalGuard::MarkedGroups;
using Reason = RemovalGuard::Reason;
using Facts = QHash<QString, ScannedAssetInfo>;

QString fileId(const QString& path)
{
    return QStringLiteral("file:") + path;
}

// Returns a list of one group so that results can be added together: similar(x) + similar(y) is a
// photo marked in two groups, which needs a real copy in just one of them.
QList<RemovalGuard::MarkedGroup> similar(const QStringList& members)
{
    return {{Criteria::similarPhotos, members}};
}

// Exact-match marks are judged by the picture and not by the file time: in the cases below a
// touched exact copy may go, while a touched similar photo is kept as changed.
QList<RemovalGuard::MarkedGroup> exact(const QStringList& members)
{
    return {{Criteria::exactMatch, members}};
}

// Files with content, so two copies are two files; links made with the system call. Every
// file written is recorded as a scan would have seen it.
class RemovalFiles : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes = "photo")
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // The facts are recorded after the file is closed, when its size and time are final. Files
        // written with the default bytes are equal in content yet separate on disk, which makes
        // them real copies.
        recordFileFacts(facts[fileId(path)], path);
        return path;
    }
    // An uncompressed picture: every colour gives a file of the same size.
    QString picture(const QString& name, QColor colour)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(paint(path, colour));
        ScannedAssetInfo& info = facts[fileId(path)];
        recordFileFacts(info, path);
        // The hash of the picture is what the exact-match cases depend on later, so it is taken
        // before a test paints over the file.
        info.duplicateHash = currentDuplicateHash(path);
        EXPECT_TRUE(info.duplicateHash);
        return path;
    }
    static bool paint(const QString& path, QColor colour)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        image.setPixelColor(3, 3, Qt::white);
        return image.save(path, "BMP");
    }
    QString link(const QString& target, const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::link(target, path));
        // A link gets facts like any other file, so a refusal in the link cases comes from it
        // being the same file and not from absent facts.
        recordFileFacts(facts[fileId(path)], path);
        return path;
    }
    // Sets the file's modification time a minute later, its bytes untouched.
    static void touch(const QString& path)
    {
        QFile file(path);
        // WriteOnly would empty the file, so it is opened for reading and writing. A failed ASSERT
        // returns from this function alone and not from the calling test, though the test is still
        // marked as failed.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QFileInfo(path).lastModified().addSecs(60), QFileDevice::FileModificationTime));
    }

    QTemporaryDir dir;
    // Stands for the last scan: a change made to a file afterwards is not recorded here, and the
    // guard finds it by comparing the two.
    Facts facts;
};

TEST_F(RemovalFiles, OnlyPhotosThatLeaveAnotherUnchangedCopyGo)
{
    const QString original = write(QStringLiteral("a.jpg"));
    const QString copy = write(QStringLiteral("a copy.jpg"));
    const QString second = write(QStringLiteral("a copy 2.jpg"));
    const QString linked = link(original, QStringLiteral("a link.jpg"));
    const QString missing = dir.filePath(QStringLiteral("gone.jpg"));
    const QString grown = write(QStringLiteral("grown.jpg"));
    const QString touched = write(QStringLiteral("touched.jpg"));
    const QString red = picture(QStringLiteral("red.bmp"), Qt::red);
    const QString redCopy = picture(QStringLiteral("red copy.bmp"), Qt::red);
    const QString replaced = picture(QStringLiteral("replaced.bmp"), Qt::red);
    const QString redTouched = picture(QStringLiteral("red touched.bmp"), Qt::red);
    // Changed since the scan: bytes added, a new time alone, another picture of the same size.
    QFile grow(grown);
    ASSERT_TRUE(grow.open(QIODevice::Append));
    grow.write("more");
    grow.close();
    touch(touched);
    touch(redTouched);
    ASSERT_TRUE(paint(replaced, Qt::blue));
    // With the size unchanged, the guard cannot tell the blue picture from the scanned red one by
    // size and has to look at the picture.
    ASSERT_EQ(QFileInfo(replaced).size(), facts[fileId(replaced)].fileSizeBytes);
    const auto resolve = RemovalGuard::pathResolver(QString());
    // As the screen hands them over: the marked photos of one group share its member list.
    const QStringList threeCopies{fileId(original), fileId(copy), fileId(second)};
    // With the original and the copy marked, the member left over is the link, and it points at
    // the original. The copy may therefore go, but the original may not, as the link would be left
    // pointing at nothing.
    const QStringList linkedTwice{fileId(linked), fileId(original), fileId(copy)};

    struct Case {
        const char* name;
        Groups marked;
        QHash<QString, std::optional<Reason>> expected; // nothing: it goes
    };
    // A photo may go if one of its groups keeps an unmarked member that is a separate, unchanged
    // file. If the kept member itself changed, the marked photo is refused as changed although its
    // own file is intact. A marked file already missing from disk is not refused here.
    const Case cases[] = {
        {"a real copy stays", {{fileId(copy), similar({fileId(original), fileId(copy)})}}, {{fileId(copy), {}}}},
        {"the kept member is a link to the marked file",
         {{fileId(original), similar({fileId(linked), fileId(original)})}},
         {{fileId(original), Reason::noOtherCopy}}},
        {"the marked member is a link to the kept file",
         {{fileId(linked), similar({fileId(original), fileId(linked)})}},
         {{fileId(linked), Reason::noOtherCopy}}},
        {"the kept member is gone from disk",
         {{fileId(copy), similar({fileId(missing), fileId(copy)})}},
         {{fileId(copy), Reason::noOtherCopy}}},
        {"every member is marked",
         {{fileId(copy), similar({fileId(original), fileId(copy)})},
          {fileId(original), similar({fileId(original), fileId(copy)})}},
         {{fileId(copy), Reason::noOtherCopy}, {fileId(original), Reason::noOtherCopy}}},
        {"one of its groups keeps a real copy",
         {{fileId(linked),
           similar({fileId(original), fileId(linked)}) + similar({fileId(copy), fileId(linked)})}},
         {{fileId(linked), {}}}},
        // The Trash tells a file deleted by hand from one on a drive that is not there.
        {"the marked file is already gone",
         {{fileId(missing), similar({fileId(original), fileId(missing)})}},
         {{fileId(missing), {}}}},
        {"two marks in one group that keeps a real copy",
         {{fileId(copy), similar(threeCopies)}, {fileId(second), similar(threeCopies)}},
         {{fileId(copy), {}}, {fileId(second), {}}}},
        {"two marks in one group whose kept member is a link to one of them",
         {{fileId(original), similar(linkedTwice)}, {fileId(copy), similar(linkedTwice)}},
         {{fileId(original), Reason::noOtherCopy}, {fileId(copy), {}}}},
        {"an identifier of no kind",
         {{QStringLiteral("junk"), similar({fileId(original), QStringLiteral("junk")})}},
         {{QStringLiteral("junk"), Reason::noOtherCopy}}},
        {"the marked file grew", {{fileId(grown), similar({fileId(original), fileId(grown)})}},
         {{fileId(grown), Reason::changed}}},
        {"the kept copy grew", {{fileId(copy), similar({fileId(grown), fileId(copy)})}},
         {{fileId(copy), Reason::changed}}},
        {"the marked file has a new time", {{fileId(touched), similar({fileId(original), fileId(touched)})}},
         {{fileId(touched), Reason::changed}}},
        {"an exact copy that still holds the picture", {{fileId(redCopy), exact({fileId(red), fileId(redCopy)})}},
         {{fileId(redCopy), {}}}},
        {"an exact copy replaced by another picture of its size",
         {{fileId(replaced), exact({fileId(red), fileId(replaced)})}},
         {{fileId(replaced), Reason::changed}}},
        {"the kept exact copy replaced by another picture",
         {{fileId(redCopy), exact({fileId(replaced), fileId(redCopy)})}},
         {{fileId(redCopy), Reason::changed}}},
        {"an exact copy with a new time but the same picture",
         {{fileId(redTouched), exact({fileId(red), fileId(redTouched)})}},
         {{fileId(redTouched), {}}}},
        {"a changed kept copy, and an unchanged one in another group",
         {{fileId(copy), similar({fileId(grown), fileId(copy)}) + similar({fileId(second), fileId(copy)})}},
         {{fileId(copy), {}}}},
    };
    for (const Case& c : cases) {
        RemovalGuard::Check check(c.marked, resolve, facts);
        QStringList expectedOrder = c.expected.keys();
        // Keys of a hash come in no fixed order, whereas the check lists its identifiers sorted.
        expectedOrder.sort();
        EXPECT_EQ(check.identifiers(), expectedOrder) << c.name;
        RemovalGuard::Tally tally;
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
            EXPECT_EQ(check.refusal(it.key()), *it) << c.name << ": " << it.key().toStdString();
            // The first star reads the optional from the iterator and the second reads the reason
            // inside it. Photos that may go add nothing: with every member marked, the tally is 2
            // without another copy and 0 changed.
            if (*it)
                ++(**it == Reason::changed ? tally.changed : tally.noOtherCopy);
        }
        EXPECT_EQ(check.tally(), tally) << c.name;
    }
}

TEST_F(RemovalFiles, LibraryItemsResolveInsideTheLibraryOnly)
{
    const QString root = dir.filePath(QStringLiteral("Library"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/2024")));
    const auto resolve = RemovalGuard::pathResolver(root);
    EXPECT_EQ(resolve(QStringLiteral("photos:2024/x.jpg")), std::optional<QString>(root + QStringLiteral("/2024/x.jpg")));
    // A library item is joined to the root as a relative path, so one that climbs out with .. or
    // starts at / resolves to nothing. A file: identifier is the other way round and must be
    // absolute.
    EXPECT_EQ(resolve(QStringLiteral("photos:../outside.jpg")), std::nullopt);
    EXPECT_EQ(resolve(QStringLiteral("photos:/etc/passwd")), std::nullopt);
    EXPECT_EQ(resolve(QStringLiteral("file:relative.jpg")), std::nullopt);
    EXPECT_EQ(RemovalGuard::pathResolver(QString())(QStringLiteral("photos:2024/x.jpg")), std::nullopt);

    // The library folder added as a folder source: one file under two identifiers.
    const QString item = write(QStringLiteral("Library/2024/x.jpg"));
    const QString library = QStringLiteral("photos:2024/x.jpg");
    facts[library] = facts[fileId(item)];
    RemovalGuard::Check check({{library, similar({fileId(item), library})}}, resolve, facts);
    EXPECT_EQ(check.refusal(library), Reason::noOtherCopy);
}

// The engine's batch deletion behind the guard, with a Trash folder of the test's own.
class DuplicateRemovalTest : public EngineFixture {
protected:
    // Writes each photo with its own name as content, so a.jpg is five bytes long, and stores the
    // folder source and scan data before the engine starts. It also creates desktop and fills
    // paths, so a test calls it before using either.
    FullLibraryScanViewModel& startWith(const QStringList& relativePaths)
    {
        storeSources({folderSource(dir.filePath(QStringLiteral("p")))});
        LibraryScanData data;
        for (const QString& relative : relativePaths) {
            const QString path = makeFile(QStringLiteral("p/") + relative);
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(relative.toUtf8());
            file.close();
            paths << path;
            addPhoto(data, fileId(path), QStringLiteral("p"));
            recordFileFacts(data.assetInfo[fileId(path)], path);
            // All alike, so the engine's similar-photo groups change with a removal.
            data.assetInfo[fileId(path)].perceptualHash = 0xF0F0;
        }
        storeScanData(data);
        desktop = std::make_shared<FakeDesktopIntegration>();
        FullLibraryScanViewModel::Collaborators with = collaborators();
        with.desktop = desktop;
        return start(with);
    }

    // A removal whose waits all find their work done may end within start().
    static bool ended(QSignalSpy& finished) { return QTest::qWaitFor([&] { return !finished.isEmpty(); }, 30000); }

    DuplicateRemoval::Outcome removeAndWait(DuplicateRemoval& removal, const Groups& marked)
    {
        // The spy is attached first because a removal may end within start(), and a later spy
        // would miss the signal.
        QSignalSpy finished(&removal, &DuplicateRemoval::finished);
        EXPECT_TRUE(removal.start(marked));
        EXPECT_TRUE(ended(finished));
        // value(0) gives a default outcome when the wait timed out, so the caller's comparison
        // fails instead of an index running out of range.
        return finished.value(0).value(0).value<DuplicateRemoval::Outcome>();
    }

    QStringList paths;
    std::shared_ptr<FakeDesktopIntegration> desktop;
};

TEST_F(DuplicateRemovalTest, RemovesWhatLeavesACopyAndEndsBeforeTheRegrouping)
{
    FullLibraryScanViewModel& engine = startWith({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                  QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
    // Groups must be in the cache before the removal, or finding none at its end would prove
    // nothing about the regrouping.
    QCoro::waitFor(engine.warmSimilarPhotosCache());
    ASSERT_TRUE(engine.cachedDuplicateGroups(Criteria::similarPhotos));
    const QString linked = dir.filePath(QStringLiteral("p/a link.jpg"));
    ASSERT_TRUE(QFile::link(paths[0], linked));
    DuplicateRemoval removal(engine, RemovalGuard::pathResolver(QString()));
    QSignalSpy finished(&removal, &DuplicateRemoval::finished);
    // The removal ends once the photos have gone, not once the engine has grouped them again.
    std::optional<bool> groupedAtEnd;
    QObject::connect(&removal, &DuplicateRemoval::finished, [&] {
        groupedAtEnd = engine.cachedDuplicateGroups(Criteria::similarPhotos).has_value();
    });
    QList<DuplicateRemoval::Progress> progress;
    QObject::connect(&removal, &DuplicateRemoval::progressChanged, [&] { progress << removal.progress(); });

    const Groups marked = {
        {fileId(paths[1]), similar({fileId(paths[0]), fileId(paths[1])})},
        {fileId(paths[2]), similar({fileId(paths[0]), fileId(paths[2])})},
        {fileId(linked), similar({fileId(paths[0]), fileId(linked)})},
    };
    // Held meanwhile, so the removal is still running when started again.
    FullLibraryScanViewModel::DeleteSlot held = QCoro::waitFor(engine.acquireDeleteSlot());
    ASSERT_TRUE(removal.start(marked));
    EXPECT_TRUE(removal.isRemoving());
    EXPECT_FALSE(removal.start(marked)) << "a second removal while one runs";
    // The regrouping cannot run until the grouping workers are let go: the removal ends first.
    PoolHold grouping(EngineWorkers::groupingPool());
    // The pool has to be occupied before the slot is released, or the regrouping might finish
    // ahead of the signal.
    ASSERT_TRUE(grouping.occupied());
    held.release();
    ASSERT_TRUE(ended(finished));

    const auto outcome = finished.at(0).at(0).value<DuplicateRemoval::Outcome>();
    EXPECT_EQ(outcome, (DuplicateRemoval::Outcome{2, 3, 0, 1})) << "the link is kept, not failed";
    EXPECT_FALSE(removal.isRemoving());
    // An optional that was never set is not equal to false, so this also shows that the handler
    // ran.
    EXPECT_EQ(groupedAtEnd, false);
    EXPECT_EQ(progress.first(), (DuplicateRemoval::Progress{0, 3}));
    // The refused link counts as a step too, so progress reaches 3 with two photos removed.
    EXPECT_EQ(progress.last(), (DuplicateRemoval::Progress{3, 3}));
    EXPECT_TRUE(QFile::exists(paths[0]));
    EXPECT_FALSE(QFile::exists(paths[1]));
    EXPECT_FALSE(QFile::exists(paths[2]));
    EXPECT_TRUE(QFileInfo(linked).isSymLink() && QFileInfo::exists(linked));
    EXPECT_FALSE(engine.scanData().assetInfo.contains(fileId(paths[1])));
    EXPECT_TRUE(engine.scanData().assetInfo.contains(fileId(paths[0])));
    // The regrouping started on its own: a.jpg and the unmarked d.jpg (five bytes) are left.
    grouping.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.cachedDuplicateGroups(Criteria::similarPhotos).has_value(); }, 30000));
    EXPECT_EQ(engine.duplicateSummary(), (FullLibraryScanViewModel::DuplicateSummary{1, 5}));
}

// Another deletion waiting for the slot before the removal trashes the copy the removal would
// keep: the removal, which reads the files only once the slot is its own, keeps its photo.
TEST_F(DuplicateRemovalTest, ACopyTrashedByAnEarlierDeletionIsNoCopyToKeep)
{
    FullLibraryScanViewModel& engine = startWith({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    DuplicateRemoval removal(engine, RemovalGuard::pathResolver(QString()));
    QSignalSpy finished(&removal, &DuplicateRemoval::finished);
    FullLibraryScanViewModel::DeleteSlot held = QCoro::waitFor(engine.acquireDeleteSlot());
    // Asked for while the slot is held and before the removal starts, so it is first in line once
    // the slot is free. By the time the removal reads the files, a.jpg is gone and b.jpg is the
    // last copy.
    auto other = engine.deletePhotos({fileId(paths[0])});
    ASSERT_TRUE(removal.start({{fileId(paths[1]), similar({fileId(paths[0]), fileId(paths[1])})}}));
    held.release();

    ASSERT_TRUE(ended(finished));
    EXPECT_EQ(QCoro::waitFor(std::move(other)).removed, 1);
    EXPECT_EQ(finished.at(0).at(0).value<DuplicateRemoval::Outcome>(), (DuplicateRemoval::Outcome{0, 1, 0, 1}));
    EXPECT_EQ(desktop->trashed, QStringList{paths[0]});
    EXPECT_TRUE(QFile::exists(paths[1]));
}

// The kept copy is read again just before each marked photo moves: one deleted by hand while
// the removal runs keeps the photos after it.
TEST_F(DuplicateRemovalTest, AKeptCopyDeletedMidRemovalKeepsThePhotosAfterIt)
{
    FullLibraryScanViewModel& engine =
        startWith({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    // Runs when b.jpg has passed its check and is about to move, and removes the a.jpg that both
    // photos rely on. It can be set only after startWith, which creates the desktop.
    desktop->beforeTrash = [&](const QString& path) {
        if (path == paths[1])
            QFile::remove(paths[0]);
    };
    DuplicateRemoval removal(engine, RemovalGuard::pathResolver(QString()));
    const QStringList group{fileId(paths[0]), fileId(paths[1]), fileId(paths[2])};

    const auto outcome = removeAndWait(removal, {{fileId(paths[1]), similar(group)}, {fileId(paths[2]), similar(group)}});

    // b.jpg went and c.jpg was kept: the second check found a.jpg gone and b.jpg trashed. Checking
    // the whole batch once at the start would have let both go.
    EXPECT_EQ(outcome, (DuplicateRemoval::Outcome{1, 2, 0, 1}));
    EXPECT_EQ(desktop->trashed, QStringList{paths[1]});
    EXPECT_TRUE(QFile::exists(paths[2]));
}

// What the user did to the files since the scan decides, and the outcome says which reason
// kept each photo: a photo deleted by hand leaves the data, so no later removal meets it
// again; one whose folder is not there (its drive unplugged) stays, as does a changed one.
TEST_F(DuplicateRemovalTest, PhotosChangedGoneOrUnreachableAreToldApart)
{
    FullLibraryScanViewModel& engine = startWith({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                  QStringLiteral("c.jpg"), QStringLiteral("d.jpg"),
                                                  QStringLiteral("drive/e.jpg")});
    QFile replaced(paths[1]);
    ASSERT_TRUE(replaced.open(QIODevice::WriteOnly));
    // The file grows from 5 to 26 bytes, so it no longer matches the recorded facts.
    replaced.write("another picture altogether");
    replaced.close();
    ASSERT_TRUE(QFile::remove(paths[2]));
    // The folder goes along with the photo, which is what separates an unreachable photo from
    // c.jpg, whose folder is still there.
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("p/drive"))).removeRecursively());
    DuplicateRemoval removal(engine, RemovalGuard::pathResolver(QString()));
    QStringList group;
    for (const QString& path : std::as_const(paths))
        group << fileId(path);
    Groups marked;
    // a.jpg is left out by mid(1) and so is the kept copy the four marked photos share.
    for (const QString& identifier : group.mid(1))
        marked.insert(identifier, similar(group));

    const auto outcome = removeAndWait(removal, marked);

    const QString unreachable = DeletionMessages::batchReason(TrashProblem::unreachable);
    // One removed of four (d.jpg), one failed (e.jpg, unreachable), none kept for want of a copy,
    // one changed (b.jpg) and one gone (c.jpg): 1 + 1 + 1 + 1 = 4.
    EXPECT_EQ(outcome, (DuplicateRemoval::Outcome{1, 4, 1, 0, 1, 1, {{unreachable, 1}}}));
    EXPECT_EQ(desktop->trashed, QStringList{paths[3]});
    EXPECT_TRUE(QFile::exists(paths[1]));
    const auto& info = engine.scanData().assetInfo;
    EXPECT_TRUE(info.contains(fileId(paths[1])));
    EXPECT_FALSE(info.contains(fileId(paths[2]))) << "gone by hand";
    EXPECT_TRUE(info.contains(fileId(paths[4]))) << "on a drive that is not there";
    const std::optional<QString> summary = DuplicateTexts::removalSummary(outcome);
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->contains(unreachable)) << qPrintable(*summary);
    EXPECT_FALSE(summary->contains(QStringLiteral("already gone from disk"))) << qPrintable(*summary);
}

TEST_F(DuplicateRemovalTest, NothingMarkedStartsNothing)
{
    FullLibraryScanViewModel& engine = startWith({QStringLiteral("a.jpg")});
    DuplicateRemoval removal(engine, RemovalGuard::pathResolver(QString()));
    EXPECT_FALSE(removal.start({}));
    EXPECT_FALSE(removal.isRemoving());
}

TEST_F(DuplicateRemovalTest, TheRemovalGoesOnWhenItsOwnerIsGone)
{
    FullLibraryScanViewModel& engine = startWith({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    auto removal = std::make_unique<DuplicateRemoval>(engine, RemovalGuard::pathResolver(QString()));
    ASSERT_TRUE(removal->start({{fileId(paths[1]), similar({fileId(paths[0]), fileId(paths[1])})}}));
    removal.reset();

    // With its owner destroyed there is no finished signal to wait for, so the engine's scan data
    // is watched instead.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine.scanData().assetInfo.contains(fileId(paths[1])); }, 30000));
    EXPECT_FALSE(QFile::exists(paths[1]));
    // Waits for the deletion itself to end too, so that none is still running when the fixture is
    // torn down.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine.isDeleteInFlight(); }, 30000));
}

TEST_F(DuplicateRemovalTest, AnEngineGoneMidRemovalStillEndsAndReportsWhatWent)
{
    startWith({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    // The fixture's own pointer is used here because the test destroys the engine while the
    // removal still refers to it.
    DuplicateRemoval removal(*engine, RemovalGuard::pathResolver(QString()));
    QSignalSpy finished(&removal, &DuplicateRemoval::finished);
    ASSERT_TRUE(removal.start({{fileId(paths[1]), similar({fileId(paths[0]), fileId(paths[1])})}}));
    // The engine goes as at shut-down: usually while the marks are gathered off the GUI
    // thread, or just after the first move when that was done at once.
    engine.reset();

    ASSERT_TRUE(ended(finished));
    const auto outcome = finished.at(0).at(0).value<DuplicateRemoval::Outcome>();
    // Either timing is accepted, and the disk says which one happened: if b.jpg is still there the
    // outcome is 0 removed and 1 failed, otherwise 1 removed and 0 failed.
    const int moved = QFile::exists(paths[1]) ? 0 : 1;
    EXPECT_EQ(outcome, (DuplicateRemoval::Outcome{moved, 1, 1 - moved}));
}

} // namespace
