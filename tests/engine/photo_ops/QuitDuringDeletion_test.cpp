#include "PhotoOpsFixture.h"

#include "services/records/PhotoIdentifier.h"

#include <QCoroTask>
#include <QDir>

#include <condition_variable>
#include <mutex>

namespace {

// Holds the Trash worker before one move until the test lets it go.
class TrashGate {
public:
    void holdBefore(int moveNumber) { m_holdAt = moveNumber; }
    void beforeMove()
    {
        std::unique_lock lock(m_mutex);
        if (++m_moves != m_holdAt)
            return;
        m_holding = true;
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_open; });
    }
    bool holding()
    {
        std::lock_guard lock(m_mutex);
        return m_holding;
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_holdAt = -1;
    int m_moves = 0;
    bool m_holding = false;
    bool m_open = false;
};

using QuitDuringDeletion = PhotoOpsFixture;

} // namespace

// More files than the worker moves in one go. The quit comes while the worker moves the 11th:
// the files moved by then leave the data it saves, and no file moves after it. After the
// restart every photo is either in its place and listed, with its face, or in the Trash.
TEST_F(QuitDuringDeletion, TheSavedDataListsNoPhotoInTheTrashAndLosesNone)
{
    constexpr int count = 300;
    LibraryScanData data;
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(makeFileWith(QStringLiteral("p/quit-%1.jpg").arg(i), QByteArray::number(i)));
    storeSources({folderSource(dir.filePath(QStringLiteral("p")))});
    PersonRecord ann = addPerson(data, QStringLiteral("Ann"), fileId(paths.first()));
    for (const QString& path : paths) {
        addPhoto(data, fileId(path), QStringLiteral("p"));
        addFace(data, ann, fileId(path));
    }
    storeScanData(data);
    TrashGate gate;
    gate.holdBefore(11);
    desktop->beforeTrash = [&](const QString&) { gate.beforeMove(); };
    FullLibraryScanViewModel& e = startWithServices();

    auto deleting = e.deletePersonAndPhotos(ann.id);
    ASSERT_TRUE(waitUntil([&] { return gate.holding(); }));
    std::optional<bool> quit;
    auto quitting = [&]() -> QCoro::Task<> { quit = co_await e.prepareToQuit(); };
    quitting();
    QCoreApplication::processEvents();
    EXPECT_FALSE(quit) << "the quit waits for the file being moved";
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return quit.has_value(); }));
    EXPECT_TRUE(*quit);
    // The window closes: the engine goes with the deletion unfinished.
    engine.reset();
    QCoro::waitFor(std::move(deleting));

    const LibraryScanData stored = storedScanData();
    // The Trash is the home's, which other tests of the program share.
    const int trashed = int(QDir(desktop->trashFolder()).entryList({QStringLiteral("*-quit-*.jpg")}, QDir::Files).size());
    int inPlace = 0;
    for (const QString& path : paths) {
        const bool there = QFile::exists(path);
        inPlace += there;
        EXPECT_EQ(stored.assetInfo.contains(fileId(path)), there) << path.toStdString();
        EXPECT_EQ(stored.scannedAssetIDs.contains(fileId(path)), there) << path.toStdString();
    }
    EXPECT_EQ(inPlace + trashed, count) << "each photo is in its place or in the Trash";
    EXPECT_GE(trashed, 11);
    EXPECT_GT(inPlace, 0) << "no file moved after the quit";
    EXPECT_EQ(stored.faces.size(), inPlace);
    ASSERT_EQ(stored.persons.size(), 1) << "Ann stays with the photos left";
    EXPECT_EQ(stored.persons.front().id, ann.id);
    EXPECT_TRUE(QFile::exists(PhotoIdentifier::rest(stored.persons.front().representativeAssetID)));
}
