/*
 * Groups photo identifiers by the local month of their capture date and keeps those groups up to
 * date when a photo goes. monthGroups walks the list once, holding the span of the current month
 * so that most dates need just a range check, and asks monthAround for a new span when one falls
 * outside. monthSectionShape separately works out how much of a group is shown.
 */
#include "library/LibraryMonths.h"

#include <QDateTime>

#include <cmath>

namespace {

// The local month around one date: its title and the span of Unix seconds it covers.
struct MonthSpan {
    QString title;
    double start = 0;
    double end = 0; // exclusive
    // Half-open, so a photo taken at the very start of a month belongs to that month and not also
    // to the one before.
    bool contains(double seconds) const { return seconds >= start && seconds < end; }
};

std::optional<MonthSpan> monthAround(const Date& date, const QLocale& locale)
{
    const double seconds = date.unixSeconds();
    // Infinity and NaN have no integer value, so they must be turned away before the cast below.
    if (!std::isfinite(seconds))
        return std::nullopt;
    // Rounds down for times before 1970 too: -0.0005 seconds becomes -1 ms, where a plain cast
    // would give 0 and move the photo past the boundary.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds * 1000.0)), Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    const QDate first(local.date().year(), local.date().month(), 1);
    // Asks for the day's first moment instead of 00:00, which does not exist where a clock change
    // skips midnight.
    const QDateTime start = first.startOfDay(Qt::LocalTime);
    const QDateTime end = first.addMonths(1).startOfDay(Qt::LocalTime);
    const QString title = locale.toString(first, QStringLiteral("MMMM yyyy"));
    if (!start.isValid() || !end.isValid() || title.isEmpty())
        return std::nullopt;
    return MonthSpan{title, start.toMSecsSinceEpoch() / 1000.0, end.toMSecsSinceEpoch() / 1000.0};
}

} // namespace

QList<MonthGroup> monthGroups(const QStringList& identifiers, const QHash<QString, ScannedAssetInfo>& assetInfo,
                              const QLocale& locale)
{
    QList<MonthGroup> groups;
    QHash<QString, qsizetype> indexByTitle;
    // Hands out an index, not a reference, because a later append may move the groups in memory. A
    // month met again out of order joins its earlier group.
    const auto groupTitled = [&](const QString& title) {
        auto index = indexByTitle.constFind(title);
        if (index == indexByTitle.cend()) {
            index = indexByTitle.insert(title, groups.size());
            groups.append(MonthGroup{title, {}});
        }
        return *index;
    };
    // The list is sorted by date, so runs of photos share a month: its group is looked up
    // once per run, not once per photo.
    std::optional<MonthSpan> current;
    qsizetype currentIndex = -1;
    qsizetype unknownIndex = -1;

    for (const QString& identifier : identifiers) {
        qsizetype index = -1;
        const auto info = assetInfo.constFind(identifier);
        if (info != assetInfo.cend() && info->captureDate) {
            const double seconds = info->captureDate->unixSeconds();
            if (!current || !current->contains(seconds)) {
                current = monthAround(*info->captureDate, locale);
                // The group index belongs to the old span. Kept, it would file this photo under
                // the previous month.
                currentIndex = -1;
            }
            if (current && current->contains(seconds)) {
                if (currentIndex < 0)
                    currentIndex = groupTitled(current->title);
                index = currentIndex;
            }
        }
        // Reached with -1 by a photo that found no month. The section is made at the first such
        // photo, so it stands where that photo occurs, not necessarily last.
        if (index < 0) {
            if (unknownIndex < 0)
                unknownIndex = groupTitled(QString::fromLatin1(unknownDateTitle));
            index = unknownIndex;
        }
        groups[index].identifiers.append(identifier);
    }
    return groups;
}

MonthSectionShape monthSectionShape(int photoCount, int previewCount, bool expanded)
{
    const bool hasToggle = photoCount > previewCount;
    // With a preview of 12, 20 photos show 12 collapsed and 20 expanded, both with the toggle; 12
    // photos all show without it. A negative preview counts as 0.
    return {expanded || !hasToggle ? photoCount : std::max(previewCount, 0), hasToggle};
}

bool removePhoto(QList<MonthGroup>& groups, const QString& identifier)
{
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (!groups[i].identifiers.removeOne(identifier))
            continue;
        // An empty section would leave a header without photos. Removing it shifts later indexes,
        // which is harmless because the loop ends here.
        if (groups[i].identifiers.isEmpty())
            groups.removeAt(i);
        return true;
    }
    return false;
}
