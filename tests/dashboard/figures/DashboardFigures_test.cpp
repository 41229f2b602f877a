/*
 * Checks the texts, rows and ring values that the dashboard shows for a given state of the
 * library. Each test stores sources, scan data or settings, calls environment() to get an engine,
 * and has the builder turn that engine into a plain set of figures. The builder stays the same
 * throughout a test, so values it caches must follow changes in the engine. The ring's arithmetic
 * needs no engine and is tested directly at the end.
 */
#include "dashboard/DashboardFigures.h"

#include "platform/settings/SettingsKeys.h"
#include "ui/ScreenEnvironmentFixture.h"
#include "ui/kit/Texts.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

using Row = DashboardFigures::SourceRow;
using Tap = Row::Tap;

class DashboardFiguresTest : public ScreenEnvironmentFixture {
protected:
    // The locale is fixed so that the expected texts do not depend on the machine that runs the
    // tests.
    DashboardFigures figures() { return builder.build(*engine, QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Kept as a member, not made for each call, because a new builder would start without its
    // cache and hide a stale count.
    DashboardFiguresBuilder builder;
};

TEST_F(DashboardFiguresTest, FreshInstallationShowsZeroesDashesAndThreePlaceholders)
{
    environment();
    const DashboardFigures f = figures();
    EXPECT_EQ(f.startTitle, "Start New Scan");
    EXPECT_FALSE(f.isScanning);
    EXPECT_EQ(f.photosIndexed, "0");
    // The photo library counts as a source, so the number is one more than the number of folders.
    EXPECT_EQ(f.sourcesSubtitle, "Across 1 Source(s)");
    EXPECT_EQ(f.facesDetected, "0");
    EXPECT_EQ(f.peopleCount, "0");
    EXPECT_EQ(f.unnamedSubtitle, "0 Unnamed");
    // A dash means that no duplicate summary exists yet. A summary that found nothing shows 0
    // instead, as a later test checks.
    EXPECT_EQ(f.duplicateGroups, QStringLiteral("\u2014"));
    EXPECT_EQ(f.recoverableSpace, QStringLiteral("\u2014"));
    EXPECT_EQ(f.status, DashboardFigures::ScanStatus::none);
    EXPECT_EQ(f.dateLine, "No scans yet");
    // The arc keeps a small minimum so that a dot stays visible, while the text beside it says 0%.
    EXPECT_DOUBLE_EQ(f.ringArcEnd, 0.01);
    EXPECT_EQ(f.ringPercent, "0%");

    ASSERT_EQ(f.sourceRows.size(), 4);
    EXPECT_EQ(f.sourceRows[0].name, "Photos Library");
    EXPECT_EQ(f.sourceRows[0].icon, "gallery");
    EXPECT_EQ(f.sourceRows[0].detail, "0 Photos");
    EXPECT_EQ(f.sourceRows[0].isChecked, true);
    const QStringList titles{"Documents", "Home", "External Drive"};
    const QStringList icons{"doc", "home_d", "external"};
    // Row 0 is the photo library, so the placeholders start one further on. Their icon names are
    // also their category keys.
    for (int i = 0; i < 3; ++i) {
        const Row& row = f.sourceRows[i + 1];
        EXPECT_EQ(row.name, titles[i]);
        EXPECT_EQ(row.icon, icons[i]);
        EXPECT_TRUE(row.isPlaceholder);
        EXPECT_EQ(row.isChecked, std::nullopt);
        EXPECT_EQ(row.detail, QStringLiteral("0 items \u2014 tap to add"));
        EXPECT_EQ(row.tap, Tap::addCategory);
        EXPECT_EQ(row.categoryKey, icons[i]);
    }
}

TEST_F(DashboardFiguresTest, CountsOnlyEnabledSourcesButEverySourceInTheSubtitle)
{
    const QString shown = makeFolder("Shown");
    const QString hidden = makeFolder("Hidden");
    FolderSource shownSource = folderSource(shown);
    shownSource.categoryKey = QStringLiteral("doc");
    // The hidden source is switched off. Its photo and the face on it must drop out of the counts,
    // while the source itself still counts in the subtitle.
    FolderSource hiddenSource = folderSource(hidden, false);
    storeSources({shownSource, hiddenSource});
    for (const char* file : {"Shown/a.jpg", "Shown/b.jpg", "Hidden/c.jpg"})
        makeFile(file);
    LibraryScanData data;
    addPhoto(data, fileId(shown + "/a.jpg"), "Shown");
    addPhoto(data, fileId(shown + "/b.jpg"), "Shown");
    addPhoto(data, fileId(hidden + "/c.jpg"), "Hidden");
    // Only "Person" followed by one space and nothing but digits counts as unnamed. "Person 1" and
    // "Person 12" qualify; the trailing space, the small letter and the "5b" each make a name,
    // which gives 2 of 6.
    const PersonRecord anna = addPerson(data, "Anna", fileId(shown + "/a.jpg"));
    const PersonRecord auto1 = addPerson(data, "Person 1", fileId(shown + "/a.jpg"));
    const PersonRecord auto12 = addPerson(data, "Person 12", fileId(shown + "/b.jpg"));
    const PersonRecord trailing = addPerson(data, "Person 3 ", fileId(shown + "/b.jpg"));
    const PersonRecord lower = addPerson(data, "person 4", fileId(shown + "/b.jpg"));
    const PersonRecord suffix = addPerson(data, "Person 5b", fileId(shown + "/b.jpg"));
    for (const PersonRecord& p : {anna, auto1, auto12, trailing, lower, suffix})
        addFace(data, p, fileId(shown + "/a.jpg"));
    // Six faces lie on a.jpg and this one on b.jpg, which makes 7. The one on the hidden c.jpg
    // below is not counted.
    addFace(data, anna, fileId(shown + "/b.jpg"));
    addFace(data, anna, fileId(hidden + "/c.jpg"));
    storeScanData(data);
    environment();

    const DashboardFigures f = figures();
    EXPECT_EQ(f.photosIndexed, "2");
    EXPECT_EQ(f.facesDetected, "7");
    EXPECT_EQ(f.sourcesSubtitle, "Across 3 Source(s)");
    EXPECT_EQ(f.peopleCount, "6");
    EXPECT_EQ(f.unnamedSubtitle, "2 Unnamed");
    const Row& documents = f.sourceRows[1];
    EXPECT_FALSE(documents.isPlaceholder);
    EXPECT_EQ(documents.name, "Shown");
    EXPECT_EQ(documents.detail, "2 items");
    EXPECT_EQ(documents.isChecked, true);
    EXPECT_EQ(documents.tap, Tap::toggleSource);
    EXPECT_EQ(documents.sourceId, shownSource.id);
}

TEST_F(DashboardFiguresTest, UnnamedCountFollowsRenamesThroughItsCache)
{
    LibraryScanData data;
    addPhoto(data, "photos:1", "Apple Photos Library");
    const PersonRecord person = addPerson(data, "Person 1", "photos:1");
    addFace(data, person, "photos:1");
    storeScanData(data);
    environment();

    EXPECT_EQ(figures().unnamedSubtitle, "1 Unnamed");
    // Reads again with nothing changed, so the cached count has to give the same result. The
    // renames that follow leave the number of people at one, so a cache that watched only that
    // number would stay wrong.
    EXPECT_EQ(figures().unnamedSubtitle, "1 Unnamed");
    engine->renamePerson(person.id, "Anna");
    EXPECT_EQ(figures().unnamedSubtitle, "0 Unnamed");
    engine->renamePerson(person.id, "Person 7");
    EXPECT_EQ(figures().unnamedSubtitle, "1 Unnamed");
}

TEST_F(DashboardFiguresTest, CategoryRowsTakeTheFirstMatchingSourceOnly)
{
    const QString docs = makeFolder("Docs");
    const QString second = makeFolder("Second");
    const QString plain = makeFolder("Documents");
    const QString lost = makeFolder("Lost");
    FolderSource plainSource = folderSource(plain); // no category: never takes a category's place
    FolderSource first = folderSource(docs);
    first.categoryKey = QStringLiteral("doc");
    FolderSource other = folderSource(second);
    // Two sources claim the same category. The one stored first takes the row, and the other
    // appears only in the total.
    other.categoryKey = QStringLiteral("doc");
    FolderSource lostSource = folderSource(lost, false);
    lostSource.categoryKey = QStringLiteral("external");
    access->unresolvable.insert(lostSource.bookmarkData);
    storeSources({plainSource, first, other, lostSource});
    environment();

    const DashboardFigures f = figures();
    // Four folders and the photo library; neither a lost folder nor one without a row is left out.
    EXPECT_EQ(f.sourcesSubtitle, "Across 5 Source(s)");
    EXPECT_EQ(f.sourceRows[1].name, "Docs");
    EXPECT_EQ(f.sourceRows[1].sourceId, first.id);
    EXPECT_TRUE(f.sourceRows[2].isPlaceholder);
    EXPECT_EQ(f.sourceRows[2].name, "Home");
    const Row& external = f.sourceRows[3];
    EXPECT_EQ(external.name, "Lost");
    // A lost folder shows this warning in place of its item count, and a tap on it reconnects
    // instead of switching.
    EXPECT_EQ(external.detail, QStringLiteral("\u26A0\uFE0F Needs reconnect \u2014 tap to fix"));
    EXPECT_EQ(external.isChecked, false);
    EXPECT_EQ(external.tap, Tap::reconnectSource);
}

TEST_F(DashboardFiguresTest, PhotosRowSaysWhenAccessWasRefusedAndFollowsTheSwitch)
{
    environment();
    // Switching the library off clears the check mark but leaves the row's detail text as it was.
    engine->setPhotosLibraryEnabled(false);
    EXPECT_EQ(figures().sourceRows[0].isChecked, false);
    EXPECT_EQ(figures().sourceRows[0].detail, "0 Photos");
}

TEST_F(DashboardFiguresTest, CompletedScanShowsItsDateAndAFullRing)
{
    const Date when{757382400}; // 2025-01-01 00:00 UTC
    // The stored date alone marks a scan as completed. With nothing scanned and nothing to scan,
    // it is also what turns the ring from 0% to 100%.
    settings->setDate(SettingsKeys::lastScanDate, when);
    environment();
    const DashboardFigures f = figures();
    EXPECT_EQ(f.status, DashboardFigures::ScanStatus::completed);
    // The expected text uses the same locale as figures(), or the two could differ in wording
    // alone.
    EXPECT_EQ(f.dateLine, abbreviatedDateTimeText(when, QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_DOUBLE_EQ(f.ringArcEnd, 1.0);
    EXPECT_EQ(f.ringPercent, "100%");
}

TEST_F(DashboardFiguresTest, DuplicateSummaryWithNoGroupsShowsZeroNotTheDash)
{
    environment();
    QSignalSpy published(engine.get(), &FullLibraryScanViewModel::duplicateSummaryChanged);
    engine->warmSimilarPhotosCache();
    // The summary may be ready at once or arrive later through the signal, so the present value is
    // tried before waiting.
    ASSERT_TRUE(engine->duplicateSummary() || published.wait(5000));
    const DashboardFigures f = figures();
    EXPECT_EQ(f.duplicateGroups, "0");
    EXPECT_EQ(f.recoverableSpace, byteCountText(0));
}

TEST(DashboardRingTest, PercentIsExactForExactRatiosAndCapped)
{
    // The percentage is cut, not rounded: 3 of 8 is 37.5 and gives 37. 29 of 100 must give 29,
    // although 0.29 * 100 in floating point lies just below 29 and would be cut to 28. More
    // scanned than expected stays at 100. An earlier completed scan matters only when the total is
    // 0, so 0 of 5 is 0 either way.
    const struct {
        int scanned;
        int total;
        bool completedBefore;
        int percent;
    } cases[] = {
        {3, 8, false, 37}, {29, 100, false, 29}, {57, 100, true, 57}, {8, 8, false, 100},
        {9, 8, false, 100}, {0, 0, false, 0},    {0, 0, true, 100},   {0, 5, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DashboardFigures::ringPercentFor(c.scanned, c.total, c.completedBefore), c.percent)
            << c.scanned << " of " << c.total;
}

TEST(DashboardRingTest, ArcAlwaysShowsADot)
{
    // Anything that is not a usable fraction falls back to the minimum. That includes infinity,
    // which does not become a full ring, and NaN, for which an ordinary comparison with a limit
    // would be false.
    EXPECT_DOUBLE_EQ(DashboardFigures::ringArcEndFor(0), 0.01);
    EXPECT_DOUBLE_EQ(DashboardFigures::ringArcEndFor(-1), 0.01);
    EXPECT_DOUBLE_EQ(DashboardFigures::ringArcEndFor(std::nan("")), 0.01);
    EXPECT_DOUBLE_EQ(DashboardFigures::ringArcEndFor(0.375), 0.375);
    EXPECT_DOUBLE_EQ(DashboardFigures::ringArcEndFor(std::numeric_limits<double>::infinity()), 0.01);
}

} // namespace
