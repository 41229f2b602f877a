#pragma once

#include <QDateTime>

#include <compare>

// A point in time kept exactly as stored: seconds since 2001-01-01 00:00:00 UTC.
// Converted to QDateTime only for display, so stored values round-trip bit for bit.
struct Date {
    double secondsSinceReferenceDate = 0;

    static constexpr qint64 referenceUnixSeconds = 978307200;

    static Date now();
    static Date fromDateTime(const QDateTime& dateTime);
    static Date fromUnixSeconds(double seconds) { return {seconds - referenceUnixSeconds}; }
    double unixSeconds() const { return secondsSinceReferenceDate + referenceUnixSeconds; }
    QDateTime toDateTime() const;

    friend auto operator<=>(const Date&, const Date&) = default;
};
