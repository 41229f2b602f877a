#include "ScanFixture.h"

#include "engine/EngineWorkers.h"
#include "platform/PoolHold.h"

#include <QSignalSpy>

#include <limits>

namespace {

using Criteria = FullLibraryScanViewModel::DuplicateMatchingCriteria;
using Group = FullLibraryScanViewModel::DuplicateGroup;

class DuplicateGrouping : public ScanFixture {
protected:
    // Sources "A" (shown) and "B" (known but hidden); photos are added to `data`. Their
    // files exist only in the data: folders that cannot be listed prove none of them gone.
    void SetUp() override
    {
        ScanFixture::SetUp();
        sources = {folderSource(makeFolder("A")), folderSource(makeFolder("B"), false)};
        access->unlistable = {dir.filePath("A"), dir.filePath("B")};
        storeSources(sources);
        settings->setStringList("Trelvane.enabledSourceLabels", {"A", "Apple Photos Library"});
    }

    ScannedAssetInfo& photo(const QString& identifier, const QString& label = "A")
    {
        addPhoto(data, identifier, label);
        return data.assetInfo[identifier];
    }

    FullLibraryScanViewModel& startWithData()
    {
        storeScanData(data);
        return startScanEngine();
    }

    static QStringList ids(const QList<Group>& groups)
    {
        QStringList out;
        for (const Group& g : groups)
            out << g.id + " = " + g.identifiers.join(", ");
        return out;
    }

    LibraryScanData data;
};

constexpr quint64 base = 0x0F0F0F0F0F0F0F0Full;

quint64 flip(quint64 h, std::initializer_list<int> bits)
{
    for (int b : bits)
        h ^= quint64(1) << b;
    return h;
}

} // namespace

TEST_F(DuplicateGrouping, CriteriaRawValuesInOrder)
{
    QStringList raw;
    for (Criteria c : FullLibraryScanViewModel::allDuplicateMatchingCriteria())
        raw << FullLibraryScanViewModel::rawValue(c);
    EXPECT_EQ(raw, QStringList({"similarPhotos", "exactMatch", "fileName", "fileSize"}));
    EXPECT_EQ(FullLibraryScanViewModel::duplicateMatchingCriteria("fileSize"), Criteria::fileSize);
    EXPECT_FALSE(FullLibraryScanViewModel::duplicateMatchingCriteria("FileSize").has_value());
}

TEST_F(DuplicateGrouping, SimilarPhotosChainsSortsAndLeavesOutFlatOrHiddenPhotos)
{
    photo("file:/a/c.jpg").perceptualHash = base;
    photo("file:/a/b.jpg").perceptualHash = flip(base, {0, 1, 2, 3, 4, 5, 6, 7});     // 8 from c
    photo("file:/a/d.jpg").perceptualHash = flip(base, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}); // 8 from b, 16 from c
    photo("file:/a/far.jpg").perceptualHash = flip(base, {20, 21, 22, 23, 24, 25, 26, 27, 28}); // 9 from c
    data.assetInfo["file:/a/d.jpg"].pixelCount = 500;
    data.assetInfo["file:/a/b.jpg"].pixelCount = 100;
    // A pair of its own, equal fingerprints; the one with a pixel count leads.
    photo("photos:Z").perceptualHash = ~base;
    photo("photos:Y", "Apple Photos Library").perceptualHash = ~base;
    data.assetInfo["photos:Z"].pixelCount = 10;
    // Three one-bits, equal to each other: never a group.
    photo("file:/a/flat1.jpg").perceptualHash = 0b111;
    photo("file:/a/flat2.jpg").perceptualHash = 0b111;
    // Equal to c, but its source is hidden.
    photo("file:/b/hidden.jpg", "B").perceptualHash = base;
    auto& engine = startWithData();

    EXPECT_EQ(ids(engine.duplicateGroups(Criteria::similarPhotos)),
              QStringList({"file:/a/b.jpg = file:/a/d.jpg, file:/a/b.jpg, file:/a/c.jpg",
                           "photos:Y = photos:Z, photos:Y"}));
}

// Portraits of different people on one background can have near fingerprints. Photos that
// both show people, none of them shared, never end up in one group: not by a direct link, not
// through a photo without faces between them, and not through a photo of both people. Links
// are taken nearest first, so a photo between two such photos joins the nearer one.
TEST_F(DuplicateGrouping, PhotosShowingNoSharedPersonAreNeverSimilarPhotos)
{
    const auto face = [&](const PersonRecord& person, const QString& id) { addFace(data, person, id); };
    const PersonRecord ann = addPerson(data, "Ann", "file:/a/ann-1");
    const PersonRecord bob = addPerson(data, "Bob", "file:/a/bob");
    const PersonRecord cid = addPerson(data, "Cid", "file:/a/cid");
    const PersonRecord dan = addPerson(data, "Dan", "file:/a/dan");
    const PersonRecord eve = addPerson(data, "Eve", "file:/a/eve");
    const PersonRecord fay = addPerson(data, "Fay", "file:/a/fay");

    // The same fingerprint as Ann's first photo, but Bob.
    photo("file:/a/ann-1").perceptualHash = base;
    photo("file:/a/ann-2").perceptualHash = flip(base, {0, 1});
    photo("file:/a/bob").perceptualHash = base;
    face(ann, "file:/a/ann-1");
    face(ann, "file:/a/ann-2");
    face(bob, "file:/a/bob");

    // Cid and Dan 8 bits apart, with a photo without faces 3 from Cid and 5 from Dan.
    const quint64 other = ~base;
    photo("file:/a/cid").perceptualHash = other;
    photo("file:/a/empty").perceptualHash = flip(other, {0, 1, 2});
    photo("file:/a/dan").perceptualHash = flip(other, {0, 1, 2, 3, 4, 5, 6, 7});
    face(cid, "file:/a/cid");
    face(dan, "file:/a/dan");

    // Eve, Eve with Fay, and Fay, each 2 bits from the next.
    const quint64 third = 0x00FF00FF00FF00FFull;
    photo("file:/a/eve").perceptualHash = third;
    photo("file:/a/eve-and-fay").perceptualHash = flip(third, {0, 1});
    photo("file:/a/fay").perceptualHash = flip(third, {0, 1, 2, 3});
    face(eve, "file:/a/eve");
    face(eve, "file:/a/eve-and-fay");
    face(fay, "file:/a/eve-and-fay");
    face(fay, "file:/a/fay");
    auto& engine = startWithData();

    const QStringList expected = {"file:/a/ann-1 = file:/a/ann-1, file:/a/ann-2",
                                  "file:/a/cid = file:/a/cid, file:/a/empty",
                                  "file:/a/eve = file:/a/eve, file:/a/eve-and-fay"};
    EXPECT_EQ(ids(engine.duplicateGroups(Criteria::similarPhotos)), expected);
    // The warm-up that feeds the dashboard and the screen groups the same way.
    engine.warmSimilarPhotosCache();
    ASSERT_TRUE(waitFor([&] { return engine.duplicateSummary().has_value(); }));
    EXPECT_EQ(engine.duplicateSummary()->groupCount, 3);
    EXPECT_EQ(ids(engine.duplicateGroups(Criteria::similarPhotos)), expected);

    // Once the user says Bob is Ann, his photo is a copy like any other.
    engine.mergePerson(bob, ann);
    EXPECT_EQ(engine.duplicateGroups(Criteria::similarPhotos).value(0).identifiers,
              QStringList({"file:/a/ann-1", "file:/a/ann-2", "file:/a/bob"}));
}

TEST_F(DuplicateGrouping, ExactMatchNeedsTheSamePixelCount)
{
    const QString h = QString(64, 'a');
    photo("file:/a/1.jpg").duplicateHash = h;
    photo("file:/a/2.jpg").duplicateHash = h;
    photo("file:/a/3.jpg").duplicateHash = h;
    photo("file:/a/4.jpg").duplicateHash = QString(64, 'b');
    data.assetInfo["file:/a/1.jpg"].pixelCount = 12;
    data.assetInfo["file:/a/4.jpg"].pixelCount = 12;
    auto& engine = startWithData();
    EXPECT_EQ(ids(engine.duplicateGroups(Criteria::exactMatch)),
              QStringList({h + "|0 = file:/a/2.jpg, file:/a/3.jpg"}));
}

TEST_F(DuplicateGrouping, FileNameGroupsCopiesOfLocalFilesOnly)
{
    photo("file:/x/IMG_0001 (2).JPG").pixelCount = 12000000;
    photo("file:/y/img_0001.jpg").pixelCount = 12000000;
    photo("photos:img_0001.jpg", "Apple Photos Library").pixelCount = 12000000;
    photo("file:/z/img_0001.jpg").pixelCount = 3;
    auto& engine = startWithData();
    EXPECT_EQ(ids(engine.duplicateGroups(Criteria::fileName)),
              QStringList({"img_0001.jpg|12000000 = file:/x/IMG_0001 (2).JPG, file:/y/img_0001.jpg"}));
}

TEST_F(DuplicateGrouping, FileSizeGroupsBySizeAndPixelsLargestGroupFirst)
{
    for (const char* id : {"file:/a/s1", "file:/a/s2"})
        photo(id).fileSizeBytes = 0; // a size of 0 never groups
    for (const char* id : {"file:/a/t1", "file:/a/t2"})
        photo(id).fileSizeBytes = 70;
    for (const char* id : {"file:/a/u3", "file:/a/u1", "file:/a/u2"})
        photo(id).fileSizeBytes = 9;
    data.assetInfo["file:/a/u2"].pixelCount = 4;
    data.assetInfo["file:/a/u3"].pixelCount = 4;
    data.assetInfo["file:/a/u1"].pixelCount = 4;
    photo("file:/a/v1").fileSizeBytes = 8;
    photo("file:/a/v2").fileSizeBytes = 8;
    auto& engine = startWithData();
    EXPECT_EQ(ids(engine.duplicateGroups(Criteria::fileSize)),
              QStringList({"9|4 = file:/a/u1, file:/a/u2, file:/a/u3", "70|0 = file:/a/t1, file:/a/t2",
                           "8|0 = file:/a/v1, file:/a/v2"}));
}

TEST_F(DuplicateGrouping, CachedUntilTheScanDataChanges)
{
    photo("file:/a/1").fileSizeBytes = 5;
    photo("file:/a/2").fileSizeBytes = 5;
    photo("file:/a/3").fileSizeBytes = 5;
    auto& engine = startWithData();
    const auto first = engine.duplicateGroups(Criteria::fileSize);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(engine.duplicateGroups(Criteria::fileSize), first);
    engine.removeAssets({"file:/a/3"});
    const auto second = engine.duplicateGroups(Criteria::fileSize);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].identifiers, QStringList({"file:/a/1", "file:/a/2"}));
}

TEST_F(DuplicateGrouping, WarmUpPublishesTheSummaryOfTheCurrentData)
{
    photo("file:/a/keep").perceptualHash = base;
    photo("file:/a/copy").perceptualHash = base;
    data.assetInfo["file:/a/keep"].fileSizeBytes = 3000000;
    data.assetInfo["file:/a/copy"].fileSizeBytes = 3000000;
    data.assetInfo["file:/a/keep"].pixelCount = 9;
    photo("photos:x", "Apple Photos Library").perceptualHash = ~base;
    photo("photos:y", "Apple Photos Library").perceptualHash = ~base;
    auto& engine = startWithData();
    engine.warmSimilarPhotosCache();
    ASSERT_TRUE(waitFor([&] { return engine.duplicateSummary().has_value(); }));
    EXPECT_EQ(engine.duplicateSummary()->groupCount, 2);
    EXPECT_EQ(engine.duplicateSummary()->recoverableBytes, 3000000);
    // The warmed groups serve the next request without recomputing.
    EXPECT_EQ(engine.duplicateGroups(Criteria::similarPhotos).size(), 2);
}

// Photos removed anywhere (a person's group, one photo, a missing source) change the groups:
// the summary the dashboard shows is worked out again without a scan.
TEST_F(DuplicateGrouping, RemovingPhotosPublishesTheSummaryAgain)
{
    photo("file:/a/keep").perceptualHash = base;
    photo("file:/a/copy").perceptualHash = base;
    data.assetInfo["file:/a/keep"].pixelCount = 9;
    data.assetInfo["file:/a/copy"].fileSizeBytes = 1000;
    auto& engine = startWithData();
    engine.warmSimilarPhotosCache();
    ASSERT_TRUE(waitFor([&] { return engine.duplicateSummary().has_value(); }));
    ASSERT_EQ(engine.duplicateSummary()->groupCount, 1);

    QSignalSpy published(&engine, &FullLibraryScanViewModel::duplicateSummaryChanged);
    engine.removeAssets({"file:/a/copy"});
    engine.removeAssets({"file:/a/other"});
    ASSERT_TRUE(waitFor([&] { return engine.duplicateSummary()->groupCount == 0; }));
    EXPECT_EQ(engine.duplicateSummary()->recoverableBytes, 0);
    EXPECT_TRUE(engine.duplicateGroups(Criteria::similarPhotos).isEmpty());
    EXPECT_EQ(published.count(), 1) << "removals in one turn are grouped once";
}

TEST_F(DuplicateGrouping, AWarmUpStartedAfterARemovalTakesTheScheduledOnesPlace)
{
    photo("file:/a/keep").perceptualHash = base;
    photo("file:/a/copy").perceptualHash = base;
    auto& engine = startWithData();
    QSignalSpy published(&engine, &FullLibraryScanViewModel::duplicateSummaryChanged);
    engine.removeAssets({"file:/a/copy"});
    // As the duplicates screen does after its removal; the one the removal scheduled would
    // publish again in a later turn.
    engine.warmSimilarPhotosCache();
    ASSERT_TRUE(waitFor([&] { return published.count() > 0; }));
    ASSERT_EQ(published.count(), 1);
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(published.wait(200));
    EXPECT_EQ(published.count(), 1) << "the same data grouped twice";
    EXPECT_EQ(engine.duplicateSummary()->groupCount, 0);
}

TEST_F(DuplicateGrouping, WarmUpOfChangedDataIsDropped)
{
    for (int i = 0; i < 2000; ++i)
        photo(QStringLiteral("file:/a/%1").arg(i)).perceptualHash = base ^ (quint64(i) << 40);
    auto& engine = startWithData();
    // The first warm-up groups 2,000 photos elsewhere while the data changes under it; the
    // second sees the new data, and whichever finishes last, the summary is the new one.
    auto first = engine.warmSimilarPhotosCache();
    QSet<QString> all;
    for (int i = 1; i < 2000; ++i)
        all.insert(QStringLiteral("file:/a/%1").arg(i));
    engine.removeAssets(all);
    auto second = engine.warmSimilarPhotosCache();
    ASSERT_TRUE(waitFor([&] { return first.isReady() && second.isReady(); }));
    ASSERT_TRUE(engine.duplicateSummary().has_value());
    EXPECT_EQ(engine.duplicateSummary()->groupCount, 0);
    EXPECT_EQ(engine.duplicateSummary()->recoverableBytes, 0);
    EXPECT_TRUE(engine.duplicateGroups(Criteria::similarPhotos).isEmpty());
}

TEST_F(DuplicateGrouping, AWarmUpOvertakenByAnyChangeGroupsAgain)
{
    for (int i = 0; i < 2000; ++i)
        photo(QStringLiteral("file:/a/%1").arg(i)).perceptualHash = base ^ (quint64(i) << 40);
    const PersonRecord ann = addPerson(data, "Ann", "file:/a/0");
    auto& engine = startWithData();
    // A rename changes no group, but the warm-up cannot know that: it groups again rather
    // than leave the dashboard without figures.
    auto warming = engine.warmSimilarPhotosCache();
    engine.renamePerson(ann.id, "Anne");
    ASSERT_TRUE(waitFor([&] { return warming.isReady() && engine.duplicateSummary().has_value(); }));
    EXPECT_EQ(engine.duplicateSummary()->groupCount, 1);
}

TEST_F(DuplicateGrouping, AWarmUpOvertakenByAResetLeavesTheSummaryEmpty)
{
    photo("file:/a/keep").perceptualHash = base;
    photo("file:/a/copy").perceptualHash = base;
    auto& engine = startWithData();
    // The grouping is still under way elsewhere when the data is cleared: there is nothing
    // to summarise afterwards, neither the old group nor "no duplicates".
    PoolHold grouping(EngineWorkers::groupingPool());
    ASSERT_TRUE(grouping.occupied());
    auto warming = engine.warmSimilarPhotosCache();
    ASSERT_FALSE(warming.isReady());
    engine.resetAllScanData();
    grouping.release();
    ASSERT_TRUE(waitFor([&] { return warming.isReady(); }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine.duplicateSummary().has_value());
}

TEST_F(DuplicateGrouping, RecoverableBytesStopAtTheLargestValueInsteadOfWrapping)
{
    // Sizes come from a file the user can edit; two huge ones must not add up to a negative.
    const qint64 huge = std::numeric_limits<qint64>::max() / 2 + 1;
    for (const char* group : {"x", "y"}) {
        photo(QStringLiteral("file:/a/%1-keep").arg(group)).perceptualHash = group[0] == 'x' ? base : ~base;
        photo(QStringLiteral("file:/a/%1-copy").arg(group)).perceptualHash = group[0] == 'x' ? base : ~base;
        data.assetInfo[QStringLiteral("file:/a/%1-copy").arg(group)].fileSizeBytes = huge;
        data.assetInfo[QStringLiteral("file:/a/%1-keep").arg(group)].pixelCount = 2;
    }
    auto& engine = startWithData();
    engine.warmSimilarPhotosCache();
    ASSERT_TRUE(waitFor([&] { return engine.duplicateSummary().has_value(); }));
    EXPECT_EQ(engine.duplicateSummary()->groupCount, 2);
    EXPECT_EQ(engine.duplicateSummary()->recoverableBytes, std::numeric_limits<qint64>::max());
}

// Screens ask for groups without waiting: they are made on a worker over the data as it was
// when asked, and only groups of the data as it is now are ever handed out.
TEST_F(DuplicateGrouping, RequestedGroupsAreMadeOnAWorkerForTheCurrentData)
{
    photo("file:/a/1").fileSizeBytes = 5;
    photo("file:/a/2").fileSizeBytes = 5;
    photo("file:/a/3").fileSizeBytes = 5;
    photo("file:/a/4").perceptualHash = base;
    photo("file:/a/5").perceptualHash = base;
    auto& engine = startWithData();
    QSignalSpy cached(&engine, &FullLibraryScanViewModel::duplicateGroupsCached);
    engine.requestDuplicateGroups(Criteria::fileSize);
    engine.requestDuplicateGroups(Criteria::similarPhotos);
    // The data moves on before the first request's groups are taken in: whenever they come,
    // they are not the groups of the data now.
    engine.removeAssets({"file:/a/3"});
    EXPECT_FALSE(engine.cachedDuplicateGroups(Criteria::fileSize));
    engine.requestDuplicateGroups(Criteria::fileSize);
    ASSERT_TRUE(waitFor([&] { return engine.cachedDuplicateGroups(Criteria::fileSize).has_value(); }));
    EXPECT_EQ(ids(*engine.cachedDuplicateGroups(Criteria::fileSize)), QStringList({"5|0 = file:/a/1, file:/a/2"}));
    ASSERT_TRUE(waitFor([&] { return engine.cachedDuplicateGroups(Criteria::similarPhotos).has_value(); }));
    EXPECT_EQ(ids(*engine.cachedDuplicateGroups(Criteria::similarPhotos)),
              QStringList({"file:/a/4 = file:/a/4, file:/a/5"}));
    EXPECT_GE(cached.count(), 2);
    EXPECT_TRUE(engine.duplicateSummary().has_value());
}
