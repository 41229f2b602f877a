#pragma once

#include "platform/core/Date.h"

#include <QLocale>
#include <QString>

// The texts screens show for numbers, sizes and dates, in one place so every screen words
// them alike. Plain functions: no widget needed to use or test them.

// A file size in decimal units as a file manager words it: "Zero KB", "1 byte",
// "532 bytes", "1 KB", "1.2 MB", "3.45 GB". Negative sizes keep their sign; the whole
// 64-bit range is accepted.
QString byteCountText(qint64 bytes);

// `part` as a whole-number percentage of `whole`, cut toward zero and computed exactly
// (29 of 100 is 29). A `whole` of zero or less gives 0.
int percentOf(qint64 part, qint64 whole);
// `fraction` (0.57 for 57 %) as a whole-number percentage cut toward zero, without losing a
// point to floating-point error on exact decimals (0.57 gives 57, 0.578 gives 57). NaN and
// infinities give 0; values beyond the int range stop at its ends.
int truncatedPercent(double fraction);
// truncatedPercent followed by "%": "57%".
QString percentText(double fraction);

// A count in plain decimal digits, no grouping separators.
QString countText(qint64 count);

// Dates in local time, worded by `locale` (the user's by default).
QString dateText(const Date& date, QLocale::FormatType format = QLocale::LongFormat,
                 const QLocale& locale = QLocale());
QString dateTimeText(const Date& date, QLocale::FormatType format, const QLocale& locale = QLocale());
// Month abbreviated, with day and year, no weekday: "Mar 4, 2024".
QString abbreviatedDateText(const Date& date, const QLocale& locale = QLocale());
// The time of day with seconds, without a time zone: "3:07:12 PM".
QString timeWithSecondsText(const Date& date, const QLocale& locale = QLocale());
// The abbreviated date followed by the short time: "Mar 4, 2024 3:07 PM".
QString abbreviatedDateTimeText(const Date& date, const QLocale& locale = QLocale());
// Month name and year: "January 2025".
QString monthYearText(const Date& date, const QLocale& locale = QLocale());
// "Today" or "Yesterday" by the local calendar day of `now`, otherwise the abbreviated date.
QString relativeDateText(const Date& date, const Date& now, const QLocale& locale = QLocale());
