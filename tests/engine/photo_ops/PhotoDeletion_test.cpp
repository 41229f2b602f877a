/*
 * Covers deletion of photos one at a time, in batches and together with a person, and the slot
 * that keeps deletions from overlapping. Files go to the Trash through the fake `desktop`, library
 * items through the fake `library`, and a batch takes its files first and then its library items
 * in one request. deletePhotos() and deletePersonAndPhotos() wait for the slot themselves, while a
 * caller of deletePhoto() first acquires it and holds it until the deletion is over. Waiters are
 * served in the order they asked. Tests that need a queue therefore take the slot first, start
 * their deletions and then release it.
 */
#include "PhotoOpsFixture.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QPromise>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <vector>

namespace {
using Engine = FullLibraryScanViewModel;
using Counts = Engine::DeleteCounts;
const QString photosLabel = QStringLiteral("Apple Photos Library");
// Begins with a space because the expected messages put the number of kept photos in front of it.
const QString notRemovedText = QStringLiteral(" photo(s) couldn't be removed and were kept: ");

// The counts of a run that kept photos, without the words that say why.
std::pair<int, int> tally(const Counts& counts)
{
    // Counts also carries the summary text, so comparing whole values would tie a test to the
    // wording.
    return {counts.removed, counts.failed};
}

// What a screen does around one photo: waits for the slot, gives up when it was closed
// meanwhile, else deletes.
QCoro::Task<> deleteFromScreen(QPointer<QObject> screen, Engine& engine, QString identifier, bool* deleted)
{
    // The slot is a local of the coroutine and is given up when the coroutine ends, on the early
    // return as well. That is what lets the next waiter go on when the screen has closed.
    auto acquiring = engine.acquireDeleteSlot();
    const Engine::DeleteSlot slot = co_await acquiring;
    // The screen may have been destroyed during the wait; the QPointer is then null and nothing is
    // deleted.
    if (!screen)
        co_return;
    auto deleting = engine.deletePhoto(identifier);
    *deleted = co_await deleting == Engine::DeleteOutcome::deleted;
}

// A library whose deletion waits for the user's answer until the test gives it.
class ConfirmingPhotoLibrary final : public FakePhotoLibrary {
public:
    QCoro::Task<PhotoDeletionResult> deleteAssets(QList<PhotoAsset> assets) override
    {
        // Each deletion makes a new promise, so a `pending` that is no longer null tells a test
        // that the engine has reached the confirmation.
        pending = std::make_shared<QPromise<void>>();
        pending->start();
        QFuture<void> answered = pending->future();
        co_await answered;
        // The base class is called only after the answer, so until then no request is recorded and
        // no item goes.
        auto deleting = FakePhotoLibrary::deleteAssets(assets);
        co_return co_await deleting;
    }
    // Needs a deletion that is already waiting: `pending` is null before the first one, so tests
    // wait for it before they answer.
    void answer() { pending->finish(); }

    std::shared_ptr<QPromise<void>> pending;
};
} // namespace

// Source "p" with files f1 and f2, and library items L1 to L3, all scanned and visible. Ann
// has faces on f1 and L1.
class PhotoDeletionTest : public PhotoOpsFixture {
protected:
    // `more` are scanned photos of their own, "file:" ones in source "p".
    Engine& startWithPhotos(const QStringList& more = {})
    {
        // The files are written anew on each call, which lets a test that loops start every round
        // with both in place.
        f1 = makeFileWith(QStringLiteral("p/f1.jpg"), "1");
        f2 = makeFileWith(QStringLiteral("p/f2.jpg"), "2");
        storeSources({folderSource(dir.filePath(QStringLiteral("p")))});
        LibraryScanData data;
        addPhoto(data, fileId(f1), QStringLiteral("p"));
        addPhoto(data, fileId(f2), QStringLiteral("p"));
        // These are only written into the scan data: no file is made and no item added to the
        // library. An identifier such as "photos:L9" is therefore known to the engine but missing
        // from the library.
        for (const QString& identifier : more)
            addPhoto(data, identifier, identifier.startsWith(QStringLiteral("file:")) ? QStringLiteral("p") : photosLabel);
        for (const char* local : {"L1", "L2", "L3"}) {
            library->add(QString::fromLatin1(local));
            addPhoto(data, QStringLiteral("photos:") + QString::fromLatin1(local), photosLabel);
        }
        ann = addPerson(data, QStringLiteral("Ann"), fileId(f1));
        addFace(data, ann, fileId(f1));
        addFace(data, ann, QStringLiteral("photos:L1"));
        storeScanData(data);
        return startWithServices();
    }

    bool holds(const QString& identifier) const
    {
        return engine->scanData().scannedAssetIDs.contains(identifier)
            || engine->scanData().assetInfo.contains(identifier);
    }

    // Files and library items alternate, so that a result ordered by kind can be told from one in
    // list order.
    QStringList mixedList() const
    {
        return {QStringLiteral("photos:L1"), fileId(f1), QStringLiteral("photos:L2"), fileId(f2),
                QStringLiteral("photos:L3")};
    }

    QString f1;
    QString f2;
    PersonRecord ann;
    std::vector<std::pair<int, int>> progress;
    // Captures the fixture, so the steps land in `progress` even when a test passes a copy of the
    // callback on.
    Engine::DeleteProgress recordProgress = [this](int done, int total) { progress.emplace_back(done, total); };
};

TEST_F(PhotoDeletionTest, MixedListReportsFilesOneByOneAndTheLibraryOnce)
{
    Engine& e = startWithPhotos();
    const QString status = e.statusText();

    const Counts counts = QCoro::waitFor(e.deletePhotos(mixedList(), recordProgress));

    EXPECT_EQ(counts, (Counts{5, 0}));
    // The two files come first, one step each, although the list begins with L1. The three library
    // items then arrive as a single step from 2 to 5.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {5, 5}}));
    ASSERT_EQ(library->deletionRequests.size(), 1u);
    EXPECT_EQ(library->deletionRequests.at(0).size(), 3);
    for (const QString& identifier : mixedList())
        EXPECT_FALSE(holds(identifier)) << qPrintable(identifier);
    EXPECT_FALSE(QFile::exists(f1));
    EXPECT_EQ(e.statusText(), status);
    // The data on disk has to match the data in memory, or the deleted photos would be back after
    // a restart.
    EXPECT_EQ(storedScanData(), e.scanData());
    EXPECT_FALSE(e.isDeleteInFlight());
}

TEST_F(PhotoDeletionTest, DeclinedConfirmationKeepsTheLibraryItems)
{
    library->deletionAnswer = {false, QStringLiteral("declined")};
    Engine& e = startWithPhotos();

    const Counts counts = QCoro::waitFor(e.deletePhotos(mixedList(), recordProgress));

    // Declining affects the library's share alone: f1 and f2 are gone, and L1 to L3 count as
    // failed. Progress still ends at 5 of 5, since it counts photos dealt with and not photos
    // removed.
    EXPECT_EQ(tally(counts), std::pair(2, 3));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {5, 5}}));
    EXPECT_EQ(e.statusText(), "3" + notRemovedText + "the confirmation was cancelled.");
    EXPECT_EQ(counts.summary, e.statusText());
    EXPECT_TRUE(holds(QStringLiteral("photos:L2")));
    EXPECT_FALSE(holds(fileId(f2)));
}

// The caller's check is asked on the Trash worker, in list order; what it refuses stays where it is, is neither removed nor failed, and library items it
// refuses are not even put to the Photos confirmation.
TEST_F(PhotoDeletionTest, PhotosTheCheckRefusesStayAndCountAsKept)
{
    Engine& e = startWithPhotos();
    const QString status = e.statusText();
    QStringList asked;
    // Called on another thread than the test's, so `asked` is read only after waitFor() has
    // returned.
    const Engine::DeleteCheck check = [&](const QString& identifier) {
        asked << identifier;
        return identifier == fileId(f2) || identifier == QStringLiteral("photos:L3");
    };

    const Counts counts = QCoro::waitFor(e.deletePhotos(mixedList(), recordProgress, check));

    // Two are removed (f2 and L3), none failed, and the third number counts the refused ones: f1,
    // L1 and L2.
    EXPECT_EQ(counts, (Counts{2, 0, 3}));
    // List order holds within each kind only: both files are asked about before the first library
    // item.
    EXPECT_EQ(asked, (QStringList{fileId(f1), fileId(f2), QStringLiteral("photos:L1"), QStringLiteral("photos:L2"),
                                  QStringLiteral("photos:L3")}));
    EXPECT_TRUE(QFile::exists(f1));
    EXPECT_FALSE(QFile::exists(f2));
    ASSERT_EQ(library->deletionRequests.size(), 1u);
    EXPECT_EQ(library->deletionRequests.at(0).size(), 1);
    EXPECT_TRUE(holds(fileId(f1)));
    EXPECT_TRUE(holds(QStringLiteral("photos:L1")));
    EXPECT_FALSE(holds(QStringLiteral("photos:L3")));
    EXPECT_EQ(progress.back(), (std::pair<int, int>{5, 5}));
    EXPECT_EQ(e.statusText(), status) << "what the caller kept is no failure";

    // Every library item refused: nobody is asked to confirm anything.
    const Counts none = QCoro::waitFor(e.deletePhotos({QStringLiteral("photos:L1")}, {}, [](const QString&) { return false; }));
    EXPECT_EQ(none, (Counts{0, 0, 1}));
    // Still the one request of the run before.
    EXPECT_EQ(library->deletionRequests.size(), 1u);
}

// A photo deleted by hand leaves the data; one whose folder is not there (a drive that is not
// connected, a library folder on one) is kept, with its reason.
TEST_F(PhotoDeletionTest, GoneAndUnreachablePhotosAreToldApart)
{
    const QString byHand = dir.filePath(QStringLiteral("p/f1.jpg"));
    const QString away = dir.filePath(QStringLiteral("p/drive/f3.jpg"));
    const QString libraryRoot = makeFolder(QStringLiteral("library"));
    // Taken from the message table instead of spelled out, so that rewording a reason does not
    // break the cases below.
    const QString unreachable = DeletionMessages::batchReason(TrashProblem::unreachable);
    // In `expected` the numbers are removed, failed, refused by the check and already gone. A
    // photo that was gone counts twice, as removed and as gone: in the first case f1 gives the 1
    // in both places, and f3 is the one that failed.
    struct Case {
        const char* name;
        QString root; // of the library, where L9 is not
        QStringList identifiers;
        Counts expected;
        QStringList left; // still in the data
    };
    const Case cases[] = {
        {"by hand and unplugged", libraryRoot, {fileId(byHand), fileId(away)},
         {1, 1, 0, 1, "1" + notRemovedText + unreachable + QStringLiteral(". 1 photo(s) were already gone (deleted or "
                                                                             "moved outside Trelvane) and were removed "
                                                                             "from Trelvane too."),
          {{unreachable, 1}}},
         {fileId(away)}},
        {"a library item, its folder there", libraryRoot, {QStringLiteral("photos:L9")},
         {1, 0, 0, 1, QStringLiteral("1 photo(s) were already gone (deleted or moved outside Trelvane) and were "
                                     "removed from Trelvane too.")},
         {}},
        {"a library item, its folder not there", dir.filePath(QStringLiteral("unplugged")),
         {QStringLiteral("photos:L9")},
         {0, 1, 0, 0, "1" + notRemovedText + unreachable + ".", {{unreachable, 1}}},
         {QStringLiteral("photos:L9")}},
    };
    // Whether a photo is gone or unreachable depends on its folder. f1 is removed by itself and
    // its folder stays, while f3 goes together with "p/drive", as if that had been unplugged. For
    // L9 the library's root decides: "library" was made above, "unplugged" never is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round removed this file with its folder, so it is made again before the
        // engine starts.
        makeFileWith(QStringLiteral("p/drive/f3.jpg"), "3");
        Engine& e = startWithPhotos({fileId(away), QStringLiteral("photos:L9")});
        ASSERT_TRUE(QFile::remove(byHand));
        ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("p/drive"))).removeRecursively());
        // Set after the start and before the deletion, which is when the root matters here.
        library->root = c.root;
        const Counts counts = QCoro::waitFor(e.deletePhotos(c.identifiers));
        EXPECT_EQ(counts, c.expected);
        // The data must keep exactly the photos listed in `left`: what is gone is dropped, what
        // can't be reached stays.
        for (const QString& identifier : c.identifiers)
            EXPECT_EQ(holds(identifier), c.left.contains(identifier)) << qPrintable(identifier);
    }
}

TEST(DeletionMessages, TheBatchSummaryNamesEachReasonAndCountsSeveral)
{
    using DeletionMessages::batchSummary;
    const QString full = DeletionMessages::batchReason(TrashProblem::diskFull);
    const QString away = DeletionMessages::batchReason(TrashProblem::unreachable);
    const QString gone = QStringLiteral(" photo(s) were already gone (deleted or moved outside Trelvane) and were "
                                        "removed from Trelvane too.");
    // Reasons are kept in the order they first came up and repeats are added together: one `away`,
    // two `full` and another `away` give 2 and 2. Adding zero changes nothing.
    DeletionMessages::KeptReasons two;
    DeletionMessages::addReason(two, away);
    DeletionMessages::addReason(two, full, 2);
    DeletionMessages::addReason(two, away);
    DeletionMessages::addReason(two, full, 0);
    EXPECT_EQ(two, (DeletionMessages::KeptReasons{{away, 2}, {full, 2}}));
    // A single reason stands without a number. With several, each gets its count if the counts add
    // up to `stayed`: 2 and 2 make 4 in the third case, but not the 5 of the fourth. With nothing
    // kept and nothing gone the summary is empty.
    const struct {
        int stayed;
        DeletionMessages::KeptReasons reasons;
        int gone;
        QString expected;
    } cases[] = {
        {0, {}, 0, QString()},
        {2, {{away, 2}}, 0, "2" + notRemovedText + away + "."},
        {4, two, 0, "4" + notRemovedText + "2 because " + away + "; 2 because " + full + "."},
        // Counts that do not account for every photo kept are left out.
        {5, two, 1, "5" + notRemovedText + away + "; " + full + ". 1" + gone},
        {1, {}, 0, QStringLiteral("1 photo(s) couldn't be removed and were kept.")},
        {0, {}, 3, "3" + gone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(batchSummary(c.stayed, c.reasons, c.gone), c.expected) << c.stayed << " " << c.gone;
}

TEST_F(PhotoDeletionTest, EmptyListDoesNothing)
{
    Engine& e = startWithPhotos();
    const QString status = e.statusText();
    EXPECT_EQ(QCoro::waitFor(e.deletePhotos({}, recordProgress)), (Counts{0, 0}));
    // There is no closing step of 0 out of 0, so a caller must not wait for progress to learn that
    // an empty batch is over.
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(e.statusText(), status);
    EXPECT_FALSE(e.isDeleteInFlight());
}

TEST_F(PhotoDeletionTest, OnlyRegularFilesAtAbsolutePathsGoToTheTrash)
{
    Engine& e = startWithPhotos();
    const QString folder = makeFolder(QStringLiteral("p/album.jpg"));
    // An identifier without a known prefix, a file named twice, a folder that looks like a photo
    // by its name, and a relative path.
    const QStringList list{QStringLiteral("junk"), fileId(f1), fileId(f1), fileId(folder),
                           QStringLiteral("file:p/f2.jpg")};

    const Counts counts = QCoro::waitFor(e.deletePhotos(list, recordProgress));

    // Only the first f1 is removed. The second one counts as failed, along with the unknown
    // identifier, the folder and the relative path, and each of the five still gives a progress
    // step.
    EXPECT_EQ(tally(counts), std::pair(1, 4));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    // Named twice, f1 is asked for twice: the second time the Trash finds it gone.
    EXPECT_EQ(desktop->trashRequests, (QStringList{f1, f1}));
    // The folder and the file behind the relative path are untouched, and neither shows up among
    // the Trash requests above.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFile::exists(f2));
    EXPECT_EQ(e.statusText(),
              "4" + notRemovedText + "an identifier looks corrupted; only files can be moved to the Trash.");
}

TEST_F(PhotoDeletionTest, SinglePhotoOutcomes)
{
    Engine& e = startWithPhotos();
    const QString folder = makeFolder(QStringLiteral("p/folder.jpg"));
    // Makes the fake Trash refuse this one path, so that f1 can still succeed in the same test.
    desktop->failingTrashPaths.insert(f2);
    library->deletionAnswer = {false, QStringLiteral("declined")};
    // The cases share one engine and run in this order. The one that succeeds comes last, so it
    // also shows that a success leaves the previous error text standing.
    const struct {
        QString identifier;
        bool deleted;
        QString status;
    } cases[] = {
        {QStringLiteral("photos:L1"), false,
         QStringLiteral("Delete didn't complete for this photo (the confirmation was cancelled, or the file "
                        "couldn't be moved to the Trash).")},
        {fileId(f2), false, "Couldn't move to Trash: fake Trash refused " + f2},
        {fileId(folder), false,
         QStringLiteral("Couldn't move to Trash: Not a file: only files can be moved to the Trash.")},
        {QStringLiteral("nothing:1"), false, QStringLiteral("Couldn't delete: this photo's identifier looks corrupted.")},
        {fileId(f1), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.identifier));
        const QString statusBefore = e.statusText();
        const LibraryScanData before = e.scanData();
        // deletePhoto() relies on its caller for the slot. This one is released at the end of each
        // pass, without which the next pass would wait forever.
        auto slot = QCoro::waitFor(e.acquireDeleteSlot());
        EXPECT_EQ(QCoro::waitFor(e.deletePhoto(c.identifier)),
                  c.deleted ? Engine::DeleteOutcome::deleted : Engine::DeleteOutcome::kept);
        if (c.deleted) {
            EXPECT_FALSE(holds(c.identifier));
            EXPECT_EQ(e.statusText(), statusBefore);
        } else {
            // A photo that was kept must leave no mark in the data: the whole of it is compared,
            // not just the entry of the photo.
            EXPECT_EQ(e.scanData(), before);
            EXPECT_EQ(e.statusText(), c.status);
        }
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(desktop->trashRequests.contains(folder));
}

TEST_F(PhotoDeletionTest, QueuedDeletionsRunInTheOrderAsked)
{
    Engine& e = startWithPhotos();
    // Taking the slot first makes both batches below queue up, so their order is settled before
    // either can run.
    Engine::DeleteSlot holder = QCoro::waitFor(e.acquireDeleteSlot());
    ASSERT_TRUE(e.isDeleteInFlight());

    QStringList order;
    auto first = e.deletePhotos({fileId(f1)}, [&](int, int) { order << QStringLiteral("first"); });
    auto second = e.deletePhotos({fileId(f2)}, [&](int, int) { order << QStringLiteral("second"); });
    // Lets whatever could run do so; that nothing was reported or trashed shows that both batches
    // are really waiting.
    QCoreApplication::processEvents();
    EXPECT_TRUE(order.isEmpty());
    EXPECT_TRUE(desktop->trashRequests.isEmpty());

    holder.release();
    // The second is awaited before the first on purpose: if the order came from who is awaited, it
    // would show in `order`.
    EXPECT_EQ(QCoro::waitFor(std::move(second)), (Counts{1, 0}));
    EXPECT_EQ(QCoro::waitFor(std::move(first)), (Counts{1, 0}));
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(desktop->trashRequests, (QStringList{f1, f2}));
    EXPECT_FALSE(e.isDeleteInFlight());
}

TEST_F(PhotoDeletionTest, ARequesterClosedWhileWaitingPassesTheSlotOn)
{
    Engine& e = startWithPhotos();
    Engine::DeleteSlot holder = QCoro::waitFor(e.acquireDeleteSlot());

    auto screen = std::make_unique<QObject>();
    bool screenDeleted = false;
    // Runs at once up to the wait for the slot, which puts the screen ahead of `next` in the
    // queue.
    auto fromScreen = deleteFromScreen(screen.get(), e, fileId(f1), &screenDeleted);
    auto next = e.deletePhotos({fileId(f2)});
    // The screen closes while it is still waiting. When its turn comes it finds the null pointer,
    // ends without deleting and so hands the slot to `next`; if it kept the slot, waiting for
    // `next` would not end.
    screen.reset();

    holder.release();
    EXPECT_EQ(QCoro::waitFor(std::move(next)), (Counts{1, 0}));
    EXPECT_FALSE(screenDeleted);
    EXPECT_TRUE(QFile::exists(f1));
    EXPECT_FALSE(e.isDeleteInFlight());
}

TEST_F(PhotoDeletionTest, PersonGoesOnlyWhenAllItsPhotosWent)
{
    Engine& e = startWithPhotos();
    library->deletionAnswer = {false, QStringLiteral("declined")};
    // Ann is on f1 and L1. The file goes and the library item is declined, which makes one removed
    // and one failed, and she stays because L1 still shows her.
    EXPECT_EQ(tally(QCoro::waitFor(e.deletePersonAndPhotos(ann.id))), std::pair(1, 1));
    ASSERT_EQ(e.scanData().persons.size(), 1);
    EXPECT_TRUE(holds(QStringLiteral("photos:L1")));
    EXPECT_FALSE(e.isDeletingGroup());

    library->deletionAnswer = {true, {}};
    // Only L1 is left of her photos, hence 1 and not 2. With it gone she goes as well, while L2,
    // which shows no face of hers, stays.
    EXPECT_EQ(QCoro::waitFor(e.deletePersonAndPhotos(ann.id)), (Counts{1, 0}));
    EXPECT_TRUE(e.scanData().persons.isEmpty());
    EXPECT_FALSE(holds(QStringLiteral("photos:L1")));
    EXPECT_TRUE(holds(QStringLiteral("photos:L2")));
}

TEST_F(PhotoDeletionTest, PersonWithoutVisiblePhotosIsDeletedAlone)
{
    // Sets up its own data instead of calling startWithPhotos(): Ben's only photo lies in a
    // disabled source, so there is none to delete with him.
    storeSources({folderSource(makeFolder(QStringLiteral("hidden")), false)});
    const QString hidden = fileId(makeFileWith(QStringLiteral("hidden/h.jpg"), "h"));
    LibraryScanData data;
    addPhoto(data, hidden, QStringLiteral("hidden"));
    const PersonRecord ben = addPerson(data, QStringLiteral("Ben"), hidden);
    addFace(data, ben, hidden);
    storeScanData(data);
    Engine& e = startWithServices();

    // Nothing was removed or failed, and still the person is gone: a person is deleted even when
    // no photo is, and the hidden file is not sent to the Trash.
    EXPECT_EQ(QCoro::waitFor(e.deletePersonAndPhotos(ben.id)), (Counts{0, 0}));
    EXPECT_TRUE(e.scanData().persons.isEmpty());
    EXPECT_TRUE(desktop->trashRequests.isEmpty());
}

TEST_F(PhotoDeletionTest, SecondGroupDeletionWhileOneRunsIsIgnored)
{
    Engine& e = startWithPhotos();
    // Keeps the first deletion waiting, so that it is surely still running when the second is
    // asked for.
    Engine::DeleteSlot holder = QCoro::waitFor(e.acquireDeleteSlot());
    QSignalSpy deleting(&e, &Engine::isDeletingGroupChanged);

    auto first = e.deletePersonAndPhotos(ann.id);
    ASSERT_TRUE(e.isDeletingGroup());
    const LibraryScanData before = e.scanData();
    // Comes back although the slot is taken, so the refusal happens before any waiting. Queued
    // behind the holder, this waitFor() would never return.
    EXPECT_EQ(QCoro::waitFor(e.deletePersonAndPhotos(ann.id)), (Counts{0, 0}));
    EXPECT_EQ(e.scanData(), before);
    EXPECT_TRUE(e.isDeletingGroup());

    holder.release();
    EXPECT_EQ(QCoro::waitFor(std::move(first)), (Counts{2, 0}));
    EXPECT_FALSE(e.isDeletingGroup());
    // One change to true and one to false; the ignored request adds none.
    EXPECT_EQ(deleting.size(), 2);
}

TEST_F(PhotoDeletionTest, SlotIsHeldThroughTheLibraryConfirmation)
{
    auto confirming = std::make_shared<ConfirmingPhotoLibrary>();
    // Replaced before the start, since startWithPhotos() adds the items to `library` and starts
    // the engine with it.
    library = confirming;
    Engine& e = startWithPhotos();

    auto batch = e.deletePhotos({QStringLiteral("photos:L1"), QStringLiteral("photos:L2")});
    // From here the batch is inside the confirmation, with the slot still in its hands.
    ASSERT_TRUE(waitUntil([&] { return confirming->pending != nullptr; }));
    QObject screen;
    bool deleted = false;
    auto single = deleteFromScreen(&screen, e, fileId(f1), &deleted);
    // Gives the single deletion the chance to go ahead if the slot were free; f1 still being there
    // shows that it is not.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(f1));

    confirming->answer();
    EXPECT_EQ(QCoro::waitFor(std::move(batch)), (Counts{2, 0}));
    // `single` is not awaited, so its end is seen through the flag. The flag and `screen` are
    // locals that the coroutine points to, so the test must not return before it is done.
    ASSERT_TRUE(waitUntil([&] { return deleted; }));
    EXPECT_FALSE(QFile::exists(f1));
    EXPECT_FALSE(e.isDeleteInFlight());
}

TEST_F(PhotoDeletionTest, EngineClosedDuringTheConfirmationPassesTheSlotOn)
{
    auto confirming = std::make_shared<ConfirmingPhotoLibrary>();
    library = confirming;
    Engine& e = startWithPhotos();

    auto batch = e.deletePhotos({QStringLiteral("photos:L1")});
    ASSERT_TRUE(waitUntil([&] { return confirming->pending != nullptr; }));
    auto next = e.acquireDeleteSlot();
    // The batch waits for its answer and `next` for the slot while the engine goes, so neither may
    // touch it afterwards, and nor may the test through `e`.
    engine.reset();

    confirming->answer();
    // The batch still ends with its count: the library did delete the item after the answer.
    EXPECT_EQ(QCoro::waitFor(std::move(batch)), (Counts{1, 0}));
    // The slot converts to true when it was really granted, so the queue has outlived the engine.
    EXPECT_TRUE(QCoro::waitFor(std::move(next)));
}

// Trash moves run on a worker: while one takes long, the GUI thread goes on answering. What
// is reported stays the same and in order.
TEST_F(PhotoDeletionTest, TrashMovesLeaveTheGuiThreadFree)
{
    Engine& e = startWithPhotos();
    std::atomic<bool> eventRan = false;
    std::vector<bool> movedOffGuiThread;
    std::vector<bool> guiAnsweredDuringMove;
    // Runs on the thread that does the move and holds it there until the event posted below has
    // run. The vectors are filled on that thread and read only after waitFor() has returned.
    desktop->beforeTrash = [&](const QString&) {
        movedOffGuiThread.push_back(QThread::currentThread() != e.thread());
        // On the GUI thread this wait would hold the event loop and time out.
        QDeadlineTimer deadline(5000);
        while (!eventRan && !deadline.hasExpired())
            QThread::msleep(1);
        guiAnsweredDuringMove.push_back(eventRan);
    };
    // Fires only once the GUI thread's event loop turns, which first happens inside the waitFor()
    // below.
    QTimer::singleShot(0, &e, [&] { eventRan = true; });
    const Counts counts = QCoro::waitFor(e.deletePhotos({fileId(f1), QStringLiteral("junk"), fileId(f2)}, recordProgress));
    EXPECT_EQ(tally(counts), std::pair(2, 1));
    // The unreadable identifier keeps its place between the two files: it is step 2 of 3, though
    // nothing is moved for it.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    // Two entries for three identifiers, as only f1 and f2 get as far as the Trash.
    EXPECT_EQ(movedOffGuiThread, (std::vector<bool>{true, true}));
    EXPECT_EQ(guiAnsweredDuringMove, (std::vector<bool>{true, true}));
    EXPECT_FALSE(QFile::exists(f1));
    EXPECT_FALSE(QFile::exists(f2));
}
