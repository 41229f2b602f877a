/*
 * Checks how renaming a photo moves its file and carries the new identifier through scan data,
 * people, storage and signals. Each rename returns either the new identifier or an error, and the
 * helpers below unpack that result for comparison. A refused rename must leave disk, scan data,
 * revision and events as they were. A successful one must have updated the data and queued its
 * save before the event goes out. The last test renames while a scan is held halfway.
 */
#include "PhotoOpsFixture.h"

#include "engine/ScanAnalyzer.h"

#include <QSignalSpy>

namespace {
using Engine = FullLibraryScanViewModel;
using RenameError = Engine::PhotoRenameError;
using Kind = RenameError::Kind;

// Gives an empty optional for a successful rename, so a case that should have been refused fails
// its comparison instead of reading an error that isn't there.
std::optional<Kind> errorKind(const Engine::PhotoRenameResult& result)
{
    if (const auto* error = std::get_if<RenameError>(&result))
        return error->kind;
    return std::nullopt;
}

// The text "<error>" equals no file identifier, so an unexpected refusal shows up as a plain
// mismatch.
QString newIdentifier(const Engine::PhotoRenameResult& result)
{
    const auto* identifier = std::get_if<QString>(&result);
    return identifier ? *identifier : QStringLiteral("<error>");
}

// A file that can't be opened reads as "<missing>", which keeps it distinct from an empty file.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns an empty analysis for every image, so a scan can run to its end without adding faces to
// the data under test.
class NoFacesAnalyzer final : public ScanAnalyzer {
public:
    ImageAnalysis analyze(const QImage&, const CancellationToken&) const override { return {}; }
};
} // namespace

// A folder source "x" holding a.JPG (with a face of Ann, her representative) and b.JPG.
class PhotoRenameTest : public PhotoOpsFixture {
protected:
    // Files, sources and scan data must all be in place before the engine starts, since it loads
    // them then. Passing false stores the folder as a disabled source, which keeps a scan from
    // walking it while its photos stay in the scan data.
    Engine& startWithFolder(bool sourceEnabled = true)
    {
        folder = makeFolder(QStringLiteral("x"));
        a = makeFileWith(QStringLiteral("x/a.JPG"), "photo a");
        b = makeFileWith(QStringLiteral("x/b.JPG"), "photo b");
        storeSources({folderSource(folder, sourceEnabled)});
        LibraryScanData data;
        addPhoto(data, fileId(a), QStringLiteral("x"));
        addPhoto(data, fileId(b), QStringLiteral("x"));
        // Gives the facts of a.JPG a value of their own, so a rename that replaced them with fresh
        // ones would be noticed.
        data.assetInfo[fileId(a)].pixelWidth = 30;
        ann = addPerson(data, QStringLiteral("Ann"), fileId(a));
        // The face on b.JPG comes first and two on a.JPG follow, so a rename has to update several
        // faces and keep their order.
        addFace(data, ann, fileId(b));
        addFace(data, ann, fileId(a));
        addFace(data, ann, fileId(a));
        storeScanData(data);
        return startWithServices();
    }

    // These keep the paths from before any rename, so fileId(a) remains the old identifier after
    // a.JPG has moved.
    QString folder;
    QString a;
    QString b;
    PersonRecord ann;
};

TEST_F(PhotoRenameTest, ErrorTextsAreExact)
{
    const std::pair<RenameError, const char*> cases[] = {
        {{Kind::failed, QStringLiteral("Permission denied")}, "Couldn't rename: Permission denied"},
        {{Kind::notALocalFile, {}}, "Photos Library photos can't be renamed here. Only files in your folders can."},
        {{Kind::emptyName, {}}, "Type a name first."},
        {{Kind::invalidCharacters, {}}, "A name can't contain \u201C/\u201D or \u201C:\u201D or start with a dot."},
        {{Kind::alreadyExists, {}}, "A file with that name already exists in this folder."},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(error.localizedDescription(), QString::fromUtf8(text));
}

TEST_F(PhotoRenameTest, RefusedRenamesChangeNothing)
{
    Engine& e = startWithFolder();
    QSignalSpy events(&e, &Engine::photoRenamed);
    const LibraryScanData before = e.scanData();
    const qint64 revision = e.scanRevision();

    // Some rows fix the order of the checks. An empty name on a library photo still reports
    // notALocalFile, so the identifier is judged before the name. " .hidden" is refused for its
    // dot, so trimming comes before the character rules.
    const struct {
        QString identifier;
        QString name;
        Kind expected;
    } cases[] = {
        {QStringLiteral("photos:1"), QStringLiteral("x.jpg"), Kind::notALocalFile},
        {QStringLiteral("photos:1"), QString(), Kind::notALocalFile},
        {QStringLiteral("/x/a.JPG"), QStringLiteral("c"), Kind::notALocalFile},
        {fileId(a), QString(), Kind::emptyName},
        {fileId(a), QStringLiteral(" \t\n "), Kind::emptyName},
        {fileId(a), QStringLiteral(".hidden"), Kind::invalidCharacters},
        {fileId(a), QStringLiteral(" .hidden"), Kind::invalidCharacters},
        {fileId(a), QStringLiteral("a/b"), Kind::invalidCharacters},
        {fileId(a), QStringLiteral("a:b"), Kind::invalidCharacters},
        // The system call would cut the name at NUL and the identifier would name no file.
        {fileId(a), QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), Kind::invalidCharacters},
        {fileId(a), QStringLiteral("b.JPG"), Kind::alreadyExists},
        {fileId(a), QStringLiteral("b"), Kind::alreadyExists}, // the extension is added first
    };
    // All rows run on the same engine, so the checks after the loop prove that none of them left a
    // trace.
    for (const auto& c : cases)
        EXPECT_EQ(errorKind(e.renamePhoto(c.identifier, c.name)), c.expected) << qPrintable(c.name);

    EXPECT_EQ(contents(a), "photo a");
    EXPECT_EQ(contents(b), "photo b");
    EXPECT_EQ(e.scanData(), before);
    EXPECT_EQ(e.scanRevision(), revision);
    EXPECT_EQ(events.size(), 0);
    EXPECT_FALSE(e.renameEvent());
}

TEST_F(PhotoRenameTest, NameRulesDecideTheTarget)
{
    Engine& e = startWithFolder();
    // A name without an extension takes the old one, so "photo" becomes photo.JPG. The next call
    // must use the identifier returned here; there "  c.png \n" is trimmed and keeps its own
    // extension.
    EXPECT_EQ(newIdentifier(e.renamePhoto(fileId(a), QStringLiteral("photo"))), fileId(folder + "/photo.JPG"));
    EXPECT_EQ(newIdentifier(e.renamePhoto(fileId(folder + "/photo.JPG"), QStringLiteral("  c.png \n"))),
              fileId(folder + "/c.png"));
    EXPECT_EQ(contents(folder + "/c.png"), "photo a");
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(folder + "/photo.JPG"));
}

TEST_F(PhotoRenameTest, SameNameSucceedsWithoutMovingOrPublishing)
{
    Engine& e = startWithFolder();
    QSignalSpy events(&e, &Engine::photoRenamed);
    const qint64 revision = e.scanRevision();
    // The target exists, being the file itself, so this must be recognised before the check for an
    // existing file. "a" becomes a.JPG first and then counts as the same name.
    EXPECT_EQ(newIdentifier(e.renamePhoto(fileId(a), QStringLiteral("a.JPG"))), fileId(a));
    EXPECT_EQ(newIdentifier(e.renamePhoto(fileId(a), QStringLiteral("a"))), fileId(a));
    EXPECT_EQ(events.size(), 0);
    EXPECT_EQ(e.scanRevision(), revision);
    EXPECT_EQ(contents(a), "photo a");
}

TEST_F(PhotoRenameTest, ChangeOfLetterCaseMovesButNeverReplacesAnotherFile)
{
    Engine& e = startWithFolder();
    EXPECT_EQ(newIdentifier(e.renamePhoto(fileId(a), QStringLiteral("A.JPG"))), fileId(folder + "/A.JPG"));
    EXPECT_EQ(contents(folder + "/A.JPG"), "photo a");

    // Here letter case makes two different files: b.JPG must not overwrite B.JPG.
    const QString upper = makeFileWith(QStringLiteral("x/B.JPG"), "another photo");
    EXPECT_EQ(errorKind(e.renamePhoto(fileId(b), QStringLiteral("B.JPG"))), Kind::alreadyExists);
    EXPECT_EQ(contents(b), "photo b");
    EXPECT_EQ(contents(upper), "another photo");
}

TEST_F(PhotoRenameTest, RefusedMoveReportsTheSystemMessage)
{
    Engine& e = startWithFolder();
    const LibraryScanData before = e.scanData();
    // Deleted behind the engine's back: the name passes every rule and only the move itself can
    // fail.
    ASSERT_TRUE(QFile::remove(a));
    const auto result = e.renamePhoto(fileId(a), QStringLiteral("c"));
    const auto* error = std::get_if<RenameError>(&result);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, Kind::failed);
    // Only checked for being present, because its wording comes from the system.
    EXPECT_FALSE(error->systemMessage.isEmpty());
    EXPECT_EQ(error->localizedDescription(), "Couldn't rename: " + error->systemMessage);
    EXPECT_EQ(e.scanData(), before);
    EXPECT_FALSE(e.renameEvent());
}

// The save is queued, not written, when the event goes out; an observer that waits for the
// saves then (as a quit does) finds the new identifier on disk.
TEST_F(PhotoRenameTest, TheNewIdentifierIsEverywhereAndItsSaveQueuedBeforeTheEvent)
{
    Engine& e = startWithFolder();
    QSignalSpy people(&e, &Engine::peopleChanged);
    QSignalSpy published(&e, &Engine::renameEventChanged);
    std::vector<Engine::RenameEvent> events;
    std::optional<LibraryScanData> storedAtEvent;
    // Sender and receiver live in the same thread, so this runs inside renamePhoto, before it
    // returns. Only the first event takes a snapshot; the later renames leave it alone.
    QObject::connect(&e, &Engine::photoRenamed, &e, [&](const Engine::RenameEvent& event) {
        events.push_back(event);
        if (!storedAtEvent)
            storedAtEvent = storedScanData(); // waits for the saves queued so far
    });
    // Copied before the rename, because afterwards the facts are found only under the new
    // identifier.
    const ScannedAssetInfo info = e.scanData().assetInfo.value(fileId(a));
    const qint64 revision = e.scanRevision();

    const QString moved = newIdentifier(e.renamePhoto(fileId(a), QStringLiteral("z")));
    ASSERT_EQ(moved, fileId(folder + "/z.JPG"));

    const LibraryScanData& data = e.scanData();
    EXPECT_TRUE(data.scannedAssetIDs.contains(moved));
    EXPECT_FALSE(data.scannedAssetIDs.contains(fileId(a)));
    EXPECT_EQ(data.assetInfo.value(moved), info);
    EXPECT_FALSE(data.assetInfo.contains(fileId(a)));
    ASSERT_EQ(data.faces.size(), 3);
    EXPECT_EQ(data.faces.at(0).assetLocalIdentifier, fileId(b)); // order kept
    EXPECT_EQ(data.faces.at(1).assetLocalIdentifier, moved);
    EXPECT_EQ(data.faces.at(2).assetLocalIdentifier, moved);
    EXPECT_EQ(data.persons.at(0).representativeAssetID, moved);
    // ids out and in, facts out and in, two faces, one representative
    EXPECT_EQ(e.scanRevision(), revision + 7);
    // Two faces and a representative changed, yet observers are told once for the whole rename.
    EXPECT_EQ(people.size(), 1);
    ASSERT_TRUE(storedAtEvent);
    EXPECT_EQ(*storedAtEvent, data);

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.at(0).oldIdentifier, fileId(a));
    EXPECT_EQ(events.at(0).newIdentifier, moved);
    EXPECT_EQ(e.renameEvent(), events.at(0));

    // Back and forth again: equal identifiers, still distinct events.
    e.renamePhoto(moved, QStringLiteral("a"));
    // The old identifier is valid again here, since the previous call moved the file back to
    // a.JPG.
    e.renamePhoto(fileId(a), QStringLiteral("z"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.at(2).oldIdentifier, events.at(0).oldIdentifier);
    EXPECT_EQ(events.at(2).newIdentifier, events.at(0).newIdentifier);
    // Equality must take in more than the two identifiers, or an observer comparing events would
    // miss the repeated rename.
    EXPECT_NE(events.at(2), events.at(0));
    EXPECT_EQ(published.size(), 3);
}

TEST_F(PhotoRenameTest, RenameDuringAScanKeepsPeopleRefreshSuppressed)
{
    library->add(QStringLiteral("new-item"));
    // Must be set before the scan starts, or the image request could be answered at once and the
    // scan finish before the rename.
    library->holdImageRequests = true;
    // The scan is held on a library image; the folder itself is not walked.
    Engine& e = startWithFolder(false);
    e.setScanEnvironment({[] { return std::make_shared<NoFacesAnalyzer>(); }, 1});

    auto scan = e.startScan();
    // A held request proves the scan is under way and can't end until it is released.
    ASSERT_TRUE(waitUntil([&] { return library->heldCount() == 1; }));
    ASSERT_TRUE(e.suppressPeopleRefresh());

    EXPECT_EQ(newIdentifier(e.renamePhoto(fileId(a), QStringLiteral("z"))), fileId(folder + "/z.JPG"));
    // The rename changes people data too, but it must not lift the suppression that belongs to the
    // running scan.
    EXPECT_TRUE(e.suppressPeopleRefresh());

    // Lets the scan finish, after which the suppression has to end as well.
    library->releaseOldestHeld();
    ASSERT_TRUE(waitUntil([&] { return !e.isScanning(); }));
    EXPECT_FALSE(e.suppressPeopleRefresh());
}
