/*
 * Pins the wording of sizes, percentages, counts and dates. The number functions run through
 * tables of inputs and expected results that reach the limits of their types. The date functions
 * get fixed UTC instants and an explicit locale under the LocalZone fixture, so the machine's own
 * locale does not decide the result.
 */
#include "ui/kit/Texts.h"

#include "platform/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

struct ByteCase {
    qint64 bytes;
    const char* expected;
};

class ByteCountText : public ::testing::TestWithParam<ByteCase> {};

TEST_P(ByteCountText, wordsSizesInDecimalFileUnits)
{
    EXPECT_EQ(byteCountText(GetParam().bytes).toStdString(), GetParam().expected);
}

// Rounding comes before the choice of unit: 999,499 rounds to 999 KB, while 999,500 would be 1000
// KB and so reads 1 MB. Megabytes carry up to one decimal, so 1,250,000 reads 1.3 MB, and
// gigabytes up to two, as in 3.45 GB. The smallest qint64 has no positive counterpart, so its row
// catches code that simply negates the input.
INSTANTIATE_TEST_SUITE_P(Table, ByteCountText, ::testing::Values(
    ByteCase{0, "Zero KB"},
    ByteCase{1, "1 byte"},
    ByteCase{532, "532 bytes"},
    ByteCase{999, "999 bytes"},
    ByteCase{1000, "1 KB"},               // decimal units: a thousand bytes, not 1024
    ByteCase{1499, "1 KB"},
    ByteCase{1500, "2 KB"},               // kilobytes carry no decimals
    ByteCase{999'499, "999 KB"},
    ByteCase{999'500, "1 MB"},            // a rounded thousand moves up a unit
    ByteCase{1'000'000, "1 MB"},
    ByteCase{1'200'000, "1.2 MB"},
    ByteCase{1'250'000, "1.3 MB"},
    ByteCase{3'450'000'000, "3.45 GB"},
    ByteCase{3'400'000'000, "3.4 GB"},    // trailing zeros are dropped
    ByteCase{2'000'000'000'000, "2 TB"},
    ByteCase{1'234'567'890'123'456, "1.23 PB"},
    ByteCase{std::numeric_limits<qint64>::max(), "9.22 EB"},
    ByteCase{-532, "-532 bytes"},
    ByteCase{-1'200'000, "-1.2 MB"},
    ByteCase{std::numeric_limits<qint64>::min(), "-9.22 EB"}
));

struct PartCase {
    qint64 part;
    qint64 whole;
    int expected;
};

class PercentOf : public ::testing::TestWithParam<PartCase> {};

TEST_P(PercentOf, truncatesTheExactQuotient)
{
    EXPECT_EQ(percentOf(GetParam().part, GetParam().whole), GetParam().expected)
        << GetParam().part << " of " << GetParam().whole;
}

// A whole of zero or less gives 0 instead of a division. In the last two rows, part * 100 would
// overflow 64 bits. The final quotient lies just below one half because the maximum is odd, so it
// must give 49; computed in double, both numbers would round and give exactly 50.
INSTANTIATE_TEST_SUITE_P(Table, PercentOf, ::testing::Values(
    PartCase{29, 100, 29},
    PartCase{57, 100, 57},
    PartCase{2, 3, 66},
    PartCase{0, 5, 0},
    PartCase{5, 5, 100},
    PartCase{3, 0, 0},
    PartCase{3, -4, 0},
    PartCase{-1, 300, 0},                  // cut toward zero, not down
    PartCase{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 100},
    PartCase{std::numeric_limits<qint64>::max() / 2, std::numeric_limits<qint64>::max(), 49}
));

struct FractionCase {
    double fraction;
    int expected;
};

class TruncatedPercent : public ::testing::TestWithParam<FractionCase> {};

TEST_P(TruncatedPercent, losesNoPointToFloatingPointError)
{
    EXPECT_EQ(truncatedPercent(GetParam().fraction), GetParam().expected) << GetParam().fraction;
}

// Real fractions must still be cut: 0.578 gives 57 and 0.999999 gives 99, so rounding to the
// nearest point fails here. NaN and the infinities give 0, while huge finite values clamp to the
// limits of int, since converting such a double directly is undefined.
INSTANTIATE_TEST_SUITE_P(Table, TruncatedPercent, ::testing::Values(
    FractionCase{0.57, 57},                // 0.57 * 100 is 56.999...
    FractionCase{0.29, 29},
    FractionCase{0.578, 57},
    FractionCase{0.375, 37},
    FractionCase{0.8, 80},
    FractionCase{0.98, 98},
    FractionCase{0.3, 30},
    FractionCase{0.0, 0},
    FractionCase{1.0, 100},
    FractionCase{0.999999, 99},
    FractionCase{-0.57, -57},
    FractionCase{std::nan(""), 0},
    FractionCase{std::numeric_limits<double>::infinity(), 0},
    FractionCase{-std::numeric_limits<double>::infinity(), 0},
    FractionCase{1e300, std::numeric_limits<int>::max()},
    FractionCase{-1e300, std::numeric_limits<int>::min()}
));

TEST(PercentAndCountTexts, areDigitsWithoutGrouping)
{
    EXPECT_EQ(percentText(0.57), "57%");
    EXPECT_EQ(percentText(std::nan("")), "0%");
    EXPECT_EQ(countText(1234567), "1234567");
    EXPECT_EQ(countText(-12), "-12");
}

// Date texts are shown to follow local time, not UTC.
class LocalZone : public LocalTimeZone {
protected:
    static Date utc(int year, int month, int day, int hour, int minute, int second = 0)
    {
        return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC));
    }
    const QLocale english{QLocale::English, QLocale::UnitedStates};
};

// Qt words the day period with a narrow no-break space in some versions; compare the
// visible text only.
std::string plain(QString text)
{
    // The text is taken by value because replace() changes it in place.
    return text.replace(QChar(0x202F), u' ').replace(QChar(0xA0), u' ').toStdString();
}

TEST_F(LocalZone, dateTextsUseLocalTime)
{
    // 20:00 UTC on the 4th is 01:30 on the 5th in Kolkata.
    const Date evening = utc(2024, 3, 4, 20, 0, 12);
    EXPECT_EQ(plain(abbreviatedDateText(evening, english)), "Mar 5, 2024");
    EXPECT_EQ(plain(timeWithSecondsText(evening, english)), "1:30:12 AM");
    EXPECT_EQ(plain(abbreviatedDateTimeText(evening, english)), "Mar 5, 2024 1:30 AM");
    EXPECT_EQ(plain(dateText(evening, QLocale::LongFormat, english)), "Tuesday, March 5, 2024");
    EXPECT_EQ(plain(dateTimeText(evening, QLocale::ShortFormat, english)), "3/5/24 1:30 AM");
    // The last evening of a year in UTC is already the next year here.
    EXPECT_EQ(monthYearText(utc(2024, 12, 31, 19, 0), english), "January 2025");
}

TEST_F(LocalZone, abbreviatedDateFollowsTheLocale)
{
    const Date date = utc(2024, 3, 4, 9, 0);
    // 09:00 UTC is 14:30 local time on the same day, so the order of the parts and the month name
    // are all that the locale changes here.
    EXPECT_EQ(abbreviatedDateText(date, QLocale(QLocale::German, QLocale::Germany)), "4. März 2024");
    EXPECT_EQ(monthYearText(date, QLocale(QLocale::French, QLocale::France)), "mars 2024");
}

TEST_F(LocalZone, relativeDateCountsLocalCalendarDays)
{
    const Date now = utc(2024, 3, 5, 4, 0);                          // 09:30 on the 5th
    // This instant and the next are one hour apart and share a UTC date, but local midnight lies
    // between them. Counting UTC days would call both "Yesterday", and counting 24-hour spans
    // would treat them alike.
    EXPECT_EQ(relativeDateText(utc(2024, 3, 4, 19, 0), now, english), "Today");     // 00:30 on the 5th
    EXPECT_EQ(relativeDateText(utc(2024, 3, 4, 18, 0), now, english), "Yesterday"); // 23:30 on the 4th
    EXPECT_EQ(relativeDateText(utc(2024, 3, 3, 12, 0), now, english), "Mar 3, 2024");
    // A coming day gets its date, even when it is tomorrow.
    EXPECT_EQ(relativeDateText(utc(2024, 3, 6, 12, 0), now, english), "Mar 6, 2024");
}

} // namespace
