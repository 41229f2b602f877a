/*
 * Builds the wording of the People screens from counts, names and durations. The functions hold no
 * state and can be called in any order. Person names pass through shownPersonName() before they
 * enter a sentence, so callers hand over the stored name. Counts use QString::number, which adds
 * no grouping separators: 12345 stays "12345".
 */
#include "people/PeopleTexts.h"

#include "services/records/PersonName.h"

#include <cmath>
#include <limits>

namespace PeopleTexts {

QString formatDuration(double seconds)
{
    // Zero stands for NaN, infinite, negative and zero input alike, which all read 00:00:00.
    qint64 whole = 0;
    if (std::isfinite(seconds) && seconds > 0) {
        // Past the largest whole number a double can be cast from, saturate.
        constexpr double largest = 9'223'372'036'854'774'784.0;
        // Casting a double beyond the integer's range is undefined in C++, so the limit is tested
        // before the cast.
        whole = seconds >= largest ? std::numeric_limits<qint64>::max() : qint64(std::trunc(seconds));
    }
    // 3725.9 is cut to 3725 and reads 01:02:05. Hours are not wrapped into days and may need more
    // than two digits: 360000 reads 100:00:00.
    return QString::asprintf("%02lld:%02lld:%02lld", (long long)(whole / 3600),
                             (long long)(whole % 3600 / 60), (long long)(whole % 60));
}

QString sortMenuLabel(const QString& sortTitle)
{
    return QStringLiteral("Sort by: ") + sortTitle;
}

QString statusPhotosText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" Photos");
}

QString statusFacesText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" Faces");
}

QString cardPhotosText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" photos");
}

QString photoCountText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" photo(s)");
}

QString stripRemainderText(qint64 remainder)
{
    // The caller passes the number left over, not the total: 5 reads "+5".
    return QLatin1Char('+') + QString::number(remainder);
}

QString exportProgressText(int done, int total)
{
    return QString::number(done) + QLatin1Char('/') + QString::number(total);
}

QString groupDeleteTitle(const QString& name)
{
    return QStringLiteral("Delete \"") + shownPersonName(name) + QStringLiteral("\"?");
}

QString groupDeleteMessage(qint64 photoCount, qint64 sharedCount)
{
    QString message = QStringLiteral("\"Remove Group Only\" keeps all photo files. \"Move to Trash\" also moves "
                                     "this group's ")
        + QString::number(photoCount)
        + QStringLiteral(" photo(s) to the Trash.");
    // The warning is left out when no photo is shared. The count is worded as part of photoCount:
    // "2 of them" refers to the photos named just before.
    if (sharedCount > 0) {
        message += QStringLiteral(" Warning: ") + QString::number(sharedCount)
            + QStringLiteral(" of them also contain other people and will disappear from those groups too.");
    }
    return message + QStringLiteral(" Removing a group can't be undone in Trelvane.");
}

QString groupDeleteTrashButton(qint64 photoCount)
{
    return QStringLiteral("Move ") + QString::number(photoCount) + QStringLiteral(" Photo(s) to Trash");
}

QString groupDeleteResult(qint64 deleted, const QString& whyKept)
{
    // whyKept sits between two sentences, so it should be a full sentence with its own full stop;
    // the spaces on both sides are added here.
    return QStringLiteral("Deleted ") + QString::number(deleted) + QStringLiteral(" photo(s). ") + whyKept
        + QStringLiteral(" The group was kept with the remaining photos.");
}

QString exportChooserMessage(const QString& name)
{
    return QStringLiteral("Choose a folder to export ") + shownPersonName(name)
        + QStringLiteral("'s photos into. Set a default in Settings to skip this next time.");
}

QString mergePickerTitle(const QString& sourceName)
{
    return QStringLiteral("Merge \"") + shownPersonName(sourceName) + QStringLiteral("\" into\u2026");
}

QString mergePickerSubtitle(const QString& sourceName)
{
    // The source is the person who disappears and the picked one stays; the confirmation texts
    // below keep to the same direction.
    return QStringLiteral("Pick who this is actually the same person as. ") + shownPersonName(sourceName)
        + QStringLiteral(" will be removed, and all their photos will move to whoever you pick.");
}

QString mergeConfirmTitle(const QString& targetName)
{
    return QStringLiteral("Merge into ") + shownPersonName(targetName) + QLatin1Char('?');
}

QString mergeConfirmMessage(const QString& sourceName, qint64 sourcePhotoCount, const QString& targetName)
{
    // Both names are plain strings, so swapping them would compile and announce the removal of the
    // wrong person. The count belongs to the source, whose photos move.
    return QLatin1Char('"') + shownPersonName(sourceName) + QStringLiteral("\" will be removed, and all ")
        + QString::number(sourcePhotoCount) + QStringLiteral(" of their photo(s) will be added to \"") + shownPersonName(targetName)
        + QStringLiteral("\". This can't be undone.");
}

} // namespace PeopleTexts
