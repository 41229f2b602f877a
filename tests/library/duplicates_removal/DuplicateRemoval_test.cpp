#include "engine/EngineFixture.h"
#include "library/duplicates/DuplicateRemoval.h"
#include "library/duplicates/RemovalGuard.h"
#include "platform/FakeDesktopIntegration.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Groups = QHash<QString, QList<QStringList>>;

QString fileId(const QString& path)
{
    return QStringLiteral("file:") + path;
}

// Files with content, so two copies are two files; links made with the system call.
class RemovalFiles : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes = "photo")
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString link(const QString& target, const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::link(target, path));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(RemovalFiles, OnlyPhotosThatLeaveAnotherRealCopyGo)
{
    const QString original = write(QStringLiteral("a.jpg"));
    const QString copy = write(QStringLiteral("a copy.jpg"));
    const QString second = write(QStringLiteral("a copy 2.jpg"));
    const QString linked = link(original, QStringLiteral("a link.jpg"));
    const QString missing = dir.filePath(QStringLiteral("gone.jpg"));
    const auto resolve = RemovalGuard::pathResolver(QString());
    // As the screen hands them over: the marked photos of one group share its member list.
    const QStringList threeCopies{fileId(original), fileId(copy), fileId(second)};
    const QStringList linkedTwice{fileId(linked), fileId(original), fileId(copy)};

    struct Case {
        const char* name;
        Groups marked;
        QStringList removed;
    };
    const Case cases[] = {
        {"a real copy stays", {{fileId(copy), {{fileId(original), fileId(copy)}}}}, {fileId(copy)}},
        {"the kept member is a link to the marked file",
         {{fileId(original), {{fileId(linked), fileId(original)}}}}, {}},
        {"the marked member is a link to the kept file", {{fileId(linked), {{fileId(original), fileId(linked)}}}}, {}},
        {"the kept member is gone from disk", {{fileId(copy), {{fileId(missing), fileId(copy)}}}}, {}},
        {"every member is marked",
         {{fileId(copy), {{fileId(original), fileId(copy)}}}, {fileId(original), {{fileId(original), fileId(copy)}}}},
         {}},
        {"one of its groups keeps a real copy",
         {{fileId(linked), {{fileId(original), fileId(linked)}, {fileId(copy), fileId(linked)}}}}, {fileId(linked)}},
        {"the marked file is already gone", {{fileId(missing), {{fileId(original), fileId(missing)}}}}, {}},
        {"two marks in one group that keeps a real copy",
         {{fileId(copy), {threeCopies}}, {fileId(second), {threeCopies}}},
         {fileId(second), fileId(copy)}},
        {"two marks in one group whose kept member is a link to one of them",
         {{fileId(original), {linkedTwice}}, {fileId(copy), {linkedTwice}}},
         {fileId(copy)}},
        {"an identifier of no kind", {{QStringLiteral("junk"), {{fileId(original), QStringLiteral("junk")}}}}, {}},
    };
    for (const Case& c : cases) {
        const RemovalGuard::Plan plan = RemovalGuard::decide(RemovalGuard::prepare(c.marked, resolve));
        EXPECT_EQ(plan.toRemove, c.removed) << c.name;
        EXPECT_EQ(plan.toRemove.size() + plan.leftOut.size(), c.marked.size()) << c.name;
    }
}

TEST_F(RemovalFiles, LibraryItemsResolveInsideTheLibraryOnly)
{
    const QString root = dir.filePath(QStringLiteral("Library"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/2024")));
    const auto resolve = RemovalGuard::pathResolver(root);
    EXPECT_EQ(resolve(QStringLiteral("photos:2024/x.jpg")), std::optional<QString>(root + QStringLiteral("/2024/x.jpg")));
    EXPECT_EQ(resolve(QStringLiteral("photos:../outside.jpg")), std::nullopt);
    EXPECT_EQ(resolve(QStringLiteral("photos:/etc/passwd")), std::nullopt);
    EXPECT_EQ(resolve(QStringLiteral("file:relative.jpg")), std::nullopt);
    EXPECT_EQ(RemovalGuard::pathResolver(QString())(QStringLiteral("photos:2024/x.jpg")), std::nullopt);

    // The library folder added as a folder source: one file under two identifiers.
    const QString item = root + QStringLiteral("/2024/x.jpg");
    write(QStringLiteral("Library/2024/x.jpg"));
    const Groups marked = {{QStringLiteral("photos:2024/x.jpg"), {{fileId(item), QStringLiteral("photos:2024/x.jpg")}}}};
    EXPECT_TRUE(RemovalGuard::decide(RemovalGuard::prepare(marked, resolve)).toRemove.isEmpty());
}

// The engine's batch deletion behind the guard, with a Trash folder of the test's own.
class DuplicateRemovalTest : public EngineFixture {
protected:
    FullLibraryScanViewModel& startWith(const QStringList& relativePaths)
    {
        storeSources({folderSource(dir.filePath(QStringLiteral("p")))});
        LibraryScanData data;
        for (const QString& relative : relativePaths) {
            const QString path = makeFile(QStringLiteral("p/") + relative);
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(relative.toUtf8());
            paths << path;
            addPhoto(data, fileId(path), QStringLiteral("p"));
            // All alike, so the engine's similar-photo groups change with a removal.
            data.assetInfo[fileId(path)].perceptualHash = 0xF0F0;
        }
        storeScanData(data);
        desktop = std::make_shared<FakeDesktopIntegration>();
        FullLibraryScanViewModel::Collaborators with = collaborators();
        with.desktop = desktop;
        return start(with);
    }

    QStringList paths;
    std::shared_ptr<FakeDesktopIntegration> desktop;
};

TEST_F(DuplicateRemovalTest, RemovesWhatLeavesACopyAndCountsTheRestAsNotRemoved)
{
    FullLibraryScanViewModel& engine = startWith({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                  QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
    const QString linked = dir.filePath(QStringLiteral("p/a link.jpg"));
    ASSERT_TRUE(QFile::link(paths[0], linked));
    DuplicateRemoval removal(engine, RemovalGuard::pathResolver(QString()));
    QSignalSpy finished(&removal, &DuplicateRemoval::finished);
    // The screen refreshes when the removal ends: the groups must be warm for what is left by then.
    std::optional<FullLibraryScanViewModel::DuplicateSummary> summaryAtEnd;
    QObject::connect(&removal, &DuplicateRemoval::finished, [&] { summaryAtEnd = engine.duplicateSummary(); });
    QList<DuplicateRemoval::Progress> progress;
    QObject::connect(&removal, &DuplicateRemoval::progressChanged, [&] { progress << removal.progress(); });

    const Groups marked = {
        {fileId(paths[1]), {{fileId(paths[0]), fileId(paths[1])}}},
        {fileId(paths[2]), {{fileId(paths[0]), fileId(paths[2])}}},
        {fileId(linked), {{fileId(paths[0]), fileId(linked)}}},
    };
    ASSERT_TRUE(removal.start(marked));
    EXPECT_TRUE(removal.isRemoving());
    EXPECT_FALSE(removal.start(marked)) << "a second removal while one runs";
    ASSERT_TRUE(finished.wait(5000));

    const auto outcome = finished.at(0).at(0).value<DuplicateRemoval::Outcome>();
    EXPECT_EQ(outcome, (DuplicateRemoval::Outcome{2, 3, 0, 1})) << "the link is kept, not failed";
    EXPECT_FALSE(removal.isRemoving());
    // a.jpg and the unmarked d.jpg are left: one group of two.
    EXPECT_EQ(summaryAtEnd, (FullLibraryScanViewModel::DuplicateSummary{1, 0}));
    EXPECT_EQ(progress.first(), (DuplicateRemoval::Progress{0, 3}));
    EXPECT_EQ(progress.last(), (DuplicateRemoval::Progress{3, 3}));
    EXPECT_TRUE(QFile::exists(paths[0]));
    EXPECT_FALSE(QFile::exists(paths[1]));
    EXPECT_FALSE(QFile::exists(paths[2]));
    EXPECT_TRUE(QFileInfo(linked).isSymLink() && QFileInfo::exists(linked));
    EXPECT_FALSE(engine.scanData().assetInfo.contains(fileId(paths[1])));
    EXPECT_TRUE(engine.scanData().assetInfo.contains(fileId(paths[0])));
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
    ASSERT_TRUE(removal->start({{fileId(paths[1]), {{fileId(paths[0]), fileId(paths[1])}}}}));
    removal.reset();

    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine.scanData().assetInfo.contains(fileId(paths[1])); }, 5000));
    EXPECT_FALSE(QFile::exists(paths[1]));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine.isDeleteInFlight(); }, 5000));
}

TEST_F(DuplicateRemovalTest, AnEngineGoneMidRemovalStillEndsAndReportsWhatWent)
{
    startWith({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    DuplicateRemoval removal(*engine, RemovalGuard::pathResolver(QString()));
    QSignalSpy finished(&removal, &DuplicateRemoval::finished);
    ASSERT_TRUE(removal.start({{fileId(paths[1]), {{fileId(paths[0]), fileId(paths[1])}}}}));
    // The engine goes as at shut-down: usually while the copies are checked off the GUI thread,
    // or just after the first move when that check was done at once.
    engine.reset();

    ASSERT_TRUE(finished.wait(5000));
    const auto outcome = finished.at(0).at(0).value<DuplicateRemoval::Outcome>();
    const int moved = QFile::exists(paths[1]) ? 0 : 1;
    EXPECT_EQ(outcome, (DuplicateRemoval::Outcome{moved, 1, 1 - moved}));
}

} // namespace
