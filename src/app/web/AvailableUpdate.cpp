/*
 * Turns a version reply into an offer, using number parsing that always yields a value. Missing or
 * odd numeric fields fall back to 0 through jsonInteger(), while an unusable address cancels the
 * offer altogether. parseBuildNumber() does the same kind of reading for build numbers held as
 * text.
 */
#include "app/web/AvailableUpdate.h"

#include "app/web/HttpsUrl.h"

#include <QVariant>

#include <cmath>
#include <limits>

std::optional<AvailableUpdate> AvailableUpdate::fromReply(qint64 currentBuild, const QJsonObject& reply)
{
    const qint64 latestBuild = jsonInteger(reply.value(QLatin1String("latestBuild")));
    // An equal build is no update. A missing latestBuild counts as 0, so it offers nothing to a
    // build of 0 or above.
    if (currentBuild >= latestBuild)
        return std::nullopt;

    const QJsonValue download = reply.value(QLatin1String("downloadUrl"));
    if (!download.isString())
        return std::nullopt;
    const std::optional<QUrl> url = httpsUrl(download.toString());
    if (!url)
        return std::nullopt;

    AvailableUpdate update;
    update.version = reply.value(QLatin1String("latestVersion")).toString();
    update.build = latestBuild;
    // Build 118 with a minimum of 120 must update; a missing minimum counts as 0 and so forces no
    // build of 0 or above.
    update.required = currentBuild < jsonInteger(reply.value(QLatin1String("minimumBuild")));
    update.url = *url;
    update.notes = reply.value(QLatin1String("notes")).toString();
    return update;
}

qint64 parseBuildNumber(const QString& text)
{
    // An optional sign, then ASCII digits only: no blanks, no other digit scripts.
    const bool negative = text.startsWith(u'-');
    // Only one sign is removed, so "+-5" fails at the minus and gives 0.
    const QStringView digits = QStringView(text).mid(negative || text.startsWith(u'+') ? 1 : 0);
    if (digits.isEmpty())
        return 0;
    // Accumulated toward the sign's side, so the most negative value fits as well.
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c.unicode() - u'0';
        if (negative) {
            // Tested before multiplying, because signed overflow is undefined. With
            // −922337203685477580 so far, a digit 8 still fits and gives the minimum; a 9 does
            // not.
            if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
                return 0;
            value = value * 10 - digit;
        } else {
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
                return 0;
            value = value * 10 + digit;
        }
    }
    return value;
}

qint64 jsonInteger(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (!value.isDouble())
        return 0;
    // Qt keeps integers that fit exactly; anything else arrives as a double.
    const QVariant variant = value.toVariant();
    // Taking the integer directly keeps large values exact, where a double would round beyond
    // 2^53.
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = std::trunc(value.toDouble());
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (std::isnan(number))
        return 0;
    // 2^63 itself does not fit, hence >=, while −2^63 does, hence the strict comparison below.
    // Casting a double outside the range would be undefined.
    if (number >= limit)
        return std::numeric_limits<qint64>::max();
    if (number < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}
