/*
 * Turns a photo's facts into the panel's display texts and button rows. The functions keep no
 * state, and those that take an identifier decide by its kind: local file, library item or
 * neither.
 */
#include "viewer/PhotoInfoTexts.h"

#include "services/records/PhotoIdentifier.h"
#include "ui/kit/Texts.h"


namespace PhotoInfoTexts {

namespace {

// Stands in for a value that is not known, so a card is not left blank.
const QString missingText = QStringLiteral("—");

} // namespace

QString dimensionsText(const std::optional<std::pair<qint64, qint64>>& dimensions)
{
    if (!dimensions)
        return missingText;
    return QStringLiteral("%1 × %2").arg(dimensions->first).arg(dimensions->second);
}

QString formattedDate(const std::optional<Date>& date, const QLocale& locale)
{
    if (!date)
        return missingText;
    return abbreviatedDateText(*date, locale) + QLatin1Char('\n') + timeWithSecondsText(*date, locale);
}

// The path wins whenever there is one; the engine's description is used only for photos that are
// not files.
QString locationText(const QString& identifier, const QString& engineDescription)
{
    return filePath(identifier).value_or(engineDescription);
}

std::optional<QString> filePath(const QString& identifier)
{
    if (PhotoIdentifier::kind(identifier) != PhotoIdentifier::Kind::File)
        return std::nullopt;
    return PhotoIdentifier::rest(identifier);
}

// Not the opposite of isLibraryItem: an identifier of neither kind gives false for both.
bool isRenamable(const QString& identifier)
{
    return PhotoIdentifier::kind(identifier) == PhotoIdentifier::Kind::File;
}

bool isLibraryItem(const QString& identifier)
{
    return PhotoIdentifier::kind(identifier) == PhotoIdentifier::Kind::Photos;
}

// With delete, a file gets three rows and other photos two, as Copy Path needs a file. Without
// delete there are two rows, and Copy Path joins Copy Name in the second. Rename is listed even
// when it is not possible; the panel disables it.
QList<QList<Action>> buttonRows(const QString& identifier, bool hasDelete)
{
    const bool isFile = isRenamable(identifier);
    if (hasDelete) {
        QList<QList<Action>> rows{{Action::rename, Action::deletePhoto}, {Action::reveal, Action::copyName}};
        if (isFile)
            rows.append({Action::copyPath});
        return rows;
    }
    QList<Action> second{Action::copyName};
    if (isFile)
        second.append(Action::copyPath);
    return {{Action::rename, Action::reveal}, second};
}

QString revealTitle(const QString& identifier)
{
    return isLibraryItem(identifier) ? QStringLiteral("Open Library Folder") : QStringLiteral("Show in File Manager");
}

QString revealSymbol(const QString& identifier)
{
    return isLibraryItem(identifier) ? QStringLiteral("photo.on.rectangle") : QStringLiteral("folder");
}

} // namespace PhotoInfoTexts
