/*
 * Converts between QDateTime's whole milliseconds and fractional seconds.
 */
#include "platform/core/Date.h"

#include <cmath>

Date Date::now()
{
    return fromDateTime(QDateTime::currentDateTimeUtc());
}

Date Date::fromDateTime(const QDateTime& dateTime)
{
    return fromUnixSeconds(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Date::toDateTime() const
{
    // Rounds rather than truncates: 1.0006 s becomes 1001 ms, not 1000.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(unixSeconds() * 1000.0)), Qt::UTC);
}
