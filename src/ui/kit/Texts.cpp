/*
 * Turns byte counts, percentages, counts and dates into display text. Numbers get fixed wording
 * and digits whatever the locale, while the date functions take a locale; the abbreviated ones
 * edit that locale's own pattern as a string and then format with it. Every date passes through
 * localTime() first, so day and hour are those of the local time zone. No state is kept between
 * calls.
 */
#include "ui/kit/Texts.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

// A quint64 holds powers up to 19; the largest asked for here is 16, for EB with two decimals.
quint64 powerOfTen(int exponent)
{
    quint64 value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

// Removes every unquoted run of at least `minimumRun` letters `field` from a QLocale
// pattern, with the separators that tied it to its neighbour, so "dddd, MMMM d, yyyy"
// loses its weekday (but keeps the day "d") and "h:mm:ss AP t" its time zone.
QString withoutField(const QString& pattern, QChar field, int minimumRun)
{
    auto isSeparator = [](QChar c) {
        return c == u' ' || c == u',' || c == QChar(0x202F) || c == QChar(0xA0);
    };
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size();) {
        qsizetype end = i;
        while (!quoted && end < pattern.size() && pattern.at(end) == field)
            ++end;
        // Too short a run is copied whole, so a minimum of 3 spares "d" and "dd". Quoted text is
        // copied one character at a time, which lets the closing quote be noticed.
        if (quoted || end - i < minimumRun) {
            const qsizetype stop = std::max(end, i + 1);
            for (qsizetype k = i; k < stop; ++k) {
                if (pattern.at(k) == u'\'')
                    quoted = !quoted;
                result += pattern.at(k);
            }
            i = stop;
            continue;
        }
        i = end;
        if (!result.isEmpty() && i < pattern.size()) {
            // Between two fields: the separator that follows goes, the one before stays.
            while (i < pattern.size() && isSeparator(pattern.at(i)))
                ++i;
        } else {
            // At the start of the pattern only the first loop finds separators, at the end only
            // the second: "h:mm:ss AP t" loses the blank before the "t".
            while (i < pattern.size() && isSeparator(pattern.at(i)))
                ++i;
            while (!result.isEmpty() && isSeparator(result.back()))
                result.chop(1);
        }
    }
    return result;
}

// The month name shortened: "MMMM" becomes "MMM" outside quoted text.
QString withShortMonth(const QString& pattern)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && pattern.mid(i, 4) == u"MMMM") {
            result += u"MMM";
            // With the loop's own increment this skips all four letters.
            i += 3;
            continue;
        }
        result += c;
    }
    return result;
}

QDateTime localTime(const Date& date)
{
    return date.toDateTime().toLocalTime();
}

} // namespace

QString byteCountText(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const bool negative = bytes < 0;
    // Unsigned negation keeps the most negative value representable.
    const quint64 magnitude = negative ? quint64(0) - quint64(bytes) : quint64(bytes);
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (magnitude < 1000)
        return sign + QString::number(magnitude) + (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));

    struct Unit { const char* name; int decimals; };
    static constexpr std::array<Unit, 6> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};
    for (size_t index = 0; index < units.size(); ++index) {
        const Unit& unit = units[index];
        // One step is the smallest amount the unit can show, so scaled counts tenths for MB.
        // 1,250,000 bytes are 12 steps of 100,000 with 50,000 left, which rounds to 13 and reads
        // "1.3 MB".
        const quint64 step = powerOfTen(3 * int(index + 1) - unit.decimals);
        const quint64 remainder = magnitude % step;
        // Round half up in integers; `remainder * 2` stays far below the 64-bit limit.
        const quint64 scaled = magnitude / step + (remainder * 2 >= step ? 1 : 0);
        const quint64 one = powerOfTen(unit.decimals);
        // 999,500 bytes round to 1000 KB, so the loop moves on and yields "1 MB". The last unit
        // never moves on, which is why the loop always returns.
        if (scaled >= 1000 * one && index + 1 < units.size())
            continue; // rounds up to a thousand: the next unit words it better
        QString number = QString::number(scaled / one);
        if (unit.decimals > 0) {
            // The padding keeps leading zeros: 1,050,000,000 bytes give 105 hundredths, whose
            // fraction 5 must read "05" for "1.05 GB". Trailing zeros are then dropped.
            QString fraction = QString::number(scaled % one).rightJustified(unit.decimals, u'0');
            while (fraction.endsWith(u'0'))
                fraction.chop(1);
            if (!fraction.isEmpty())
                number += u'.' + fraction;
        }
        return sign + number + u' ' + QLatin1String(unit.name);
    }
    Q_UNREACHABLE();
}

int percentOf(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return 0;
    // Wide enough that part * 100 never overflows.
    __extension__ using Wide = __int128;
    // The division truncates towards zero, so 2 of 3 gives 66 and 100 appears only once part
    // reaches whole.
    const Wide percent = static_cast<Wide>(part) * 100 / whole;
    return static_cast<int>(std::clamp<Wide>(percent, INT_MIN, INT_MAX));
}

int truncatedPercent(double fraction)
{
    // NaN and the infinities have no usable percentage and count as 0.
    if (!std::isfinite(fraction))
        return 0;
    const double value = fraction * 100.0;
    // 0.57 * 100 is 56.99999999999999: a hair below an integer counts as that integer.
    const double tolerance = 1e-9 * std::max(1.0, std::abs(value));
    // Both branches cut towards zero, with the tolerance pushing away from it, so -0.57 gives -57
    // just as 0.57 gives 57.
    const double whole = value >= 0 ? std::floor(value + tolerance) : std::ceil(value - tolerance);
    // Converting a double beyond int's range is undefined, so the limits are tested before the
    // cast.
    if (whole >= double(INT_MAX))
        return INT_MAX;
    if (whole <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(whole);
}

QString percentText(double fraction)
{
    return QString::number(truncatedPercent(fraction)) + u'%';
}

QString countText(qint64 count)
{
    return QString::number(count);
}

QString dateText(const Date& date, QLocale::FormatType format, const QLocale& locale)
{
    return locale.toString(localTime(date).date(), format);
}

QString dateTimeText(const Date& date, QLocale::FormatType format, const QLocale& locale)
{
    return locale.toString(localTime(date), format);
}

QString abbreviatedDateText(const Date& date, const QLocale& locale)
{
    // A weekday takes three or four letters "d", the day of the month one or two, hence the
    // minimum of 3. "dddd, MMMM d, yyyy" ends up as "MMM d, yyyy".
    const QString pattern = withShortMonth(withoutField(locale.dateFormat(QLocale::LongFormat), u'd', 3));
    return locale.toString(localTime(date).date(), pattern);
}

QString timeWithSecondsText(const Date& date, const QLocale& locale)
{
    const QString pattern = withoutField(locale.timeFormat(QLocale::LongFormat), u't', 1);
    return locale.toString(localTime(date).time(), pattern);
}

QString abbreviatedDateTimeText(const Date& date, const QLocale& locale)
{
    return abbreviatedDateText(date, locale) + u' ' + locale.toString(localTime(date).time(), QLocale::ShortFormat);
}

QString monthYearText(const Date& date, const QLocale& locale)
{
    // The order of month and year is fixed; the locale supplies only the month's name and the
    // digits.
    return locale.toString(localTime(date).date(), QStringLiteral("MMMM yyyy"));
}

QString relativeDateText(const Date& date, const Date& now, const QLocale& locale)
{
    // Calendar days are compared, not elapsed hours: 23:50 seen at 00:10 is already "Yesterday". A
    // future day gives a negative count and is written out as a date.
    const qint64 days = localTime(date).date().daysTo(localTime(now).date());
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    return abbreviatedDateText(date, locale);
}
