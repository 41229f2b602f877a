/*
 * Checks how an ordered list of photo identifiers becomes titled month sections, how many photos a
 * section shows, and what removing a photo does to the sections. The grouping tests build capture
 * dates with utc() and dated(), then compare whole section lists, so the order of sections and of
 * photos both count. They run on the LocalZone fixture because a title depends on the local zone,
 * while the section shape and removal tests need no dates.
 */
#include "library/LibraryMonths.h"
#include "platform/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

using LocalZone = LocalTimeZone;

// Noon by default keeps a date on the same day locally: 12:00 UTC is 17:30 under the offset these
// tests rely on.
Date utc(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return Date::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc()));
}

ScannedAssetInfo dated(std::optional<Date> date)
{
    ScannedAssetInfo info;
    info.sourceLabel = QStringLiteral("Pictures");
    info.captureDate = date;
    return info;
}

} // namespace

TEST_F(LocalZone, groupsByLocalMonthInOrderOfFirstOccurrence)
{
    const QHash<QString, ScannedAssetInfo> facts{
        {"a", dated(utc(2024, 3, 20))},
        {"b", dated(utc(2024, 3, 1))},
        // 19:00 UTC on 31 January is 00:30 on 1 February in local time.
        {"c", dated(utc(2024, 1, 31, 19, 0))},
        {"d", dated(utc(2024, 1, 31, 18, 0))},
        {"e", dated(utc(2023, 3, 15))}, // the same month name a year earlier
        {"f", dated(std::nullopt)},
        {"h", dated(Date{std::numeric_limits<double>::quiet_NaN()})},
        {"i", dated(Date{std::numeric_limits<double>::infinity()})},
    };
    // This list, not the hash, has to set the order, as QHash iterates in no defined order.
    const QStringList order{"a", "b", "c", "d", "e", "f", "g", "h", "i"}; // "g" has no facts
    // "d" is 23:30 on 31 January locally, so one hour parts it from "c" in February. A missing
    // date, missing facts, NaN and infinity all share one section.
    const QList<MonthGroup> expected{
        {"March 2024", {"a", "b"}},
        {"February 2024", {"c"}},
        {"January 2024", {"d"}},
        {"March 2023", {"e"}},
        {"Unknown Date", {"f", "g", "h", "i"}},
    };
    EXPECT_EQ(monthGroups(order, facts, english), expected);
}

TEST_F(LocalZone, aTitleSeenAgainJoinsItsFirstSection)
{
    const QHash<QString, ScannedAssetInfo> facts{
        {"x", dated(utc(2024, 5, 2))}, {"u", dated(std::nullopt)}, {"y", dated(utc(2024, 5, 9))},
        {"z", dated(utc(2024, 4, 9))}, {"w", dated(utc(2024, 5, 30))},
    };
    // "y" and "w" join "x" although other sections opened in between, and the undated section
    // keeps its place in the middle.
    const QList<MonthGroup> expected{
        {"May 2024", {"x", "y", "w"}}, {"Unknown Date", {"u"}}, {"April 2024", {"z"}}};
    EXPECT_EQ(monthGroups({"x", "u", "y", "z", "w"}, facts, english), expected);
    EXPECT_TRUE(monthGroups({}, facts, english).isEmpty());
}

TEST(LibraryMonths, sectionShowsThePreviewUntilExpanded)
{
    struct Case {
        int photos, preview;
        bool expanded;
        int shown;
        bool toggle;
    };
    // The toggle depends on the count exceeding the preview, not on the expanded state: 13 photos
    // against 12 keep it when expanded, so the section can be collapsed again, while exactly 12
    // never get it.
    const Case cases[] = {
        {13, 12, false, 12, true}, {13, 12, true, 13, true}, {12, 12, false, 12, false},
        {12, 12, true, 12, false}, {3, 12, false, 3, false},  {0, 12, false, 0, false},
    };
    for (const Case& c : cases) {
        const MonthSectionShape shape = monthSectionShape(c.photos, c.preview, c.expanded);
        EXPECT_EQ(shape.shownCount, c.shown) << c.photos << " expanded " << c.expanded;
        EXPECT_EQ(shape.hasToggle, c.toggle) << c.photos << " expanded " << c.expanded;
    }
}

TEST(LibraryMonths, aRemovedPhotoTakesItsSectionAlongWhenItWasTheLast)
{
    QList<MonthGroup> groups = {{QStringLiteral("March 2024"), {QStringLiteral("a"), QStringLiteral("b")}},
                                {QStringLiteral("July 2023"), {QStringLiteral("c")}}};
    // removePhoto edits the list in place and returns whether it found the photo. Losing "a"
    // leaves "b" in its section; losing "c" empties July 2023, which goes too.
    EXPECT_TRUE(removePhoto(groups, QStringLiteral("a")));
    EXPECT_TRUE(removePhoto(groups, QStringLiteral("c")));
    EXPECT_FALSE(removePhoto(groups, QStringLiteral("elsewhere")));
    EXPECT_EQ(groups, (QList<MonthGroup>{{QStringLiteral("March 2024"), {QStringLiteral("b")}}}));
}
