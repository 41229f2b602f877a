/*
 * Turns the plain facts of a planned reconnection into one alert and shows nothing itself. The
 * message is a single growing sentence: the count of photos not found, then an optional clause
 * about people, then the full stop with the advice on Cancel. The caller compares the chosen
 * button with the index declared in the header.
 */
#include "engine/ReconnectQuestion.h"

#include "engine/QuotedName.h"

namespace {

constexpr qsizetype namesShown = 5;

QString peopleSentence(const QStringList& names)
{
    if (names.isEmpty())
        return {};
    QString listed = names.mid(0, namesShown).join(QStringLiteral(", "));
    // With 7 names, five are listed and " and 2 more" follows; with exactly five, nothing is
    // added.
    if (names.size() > namesShown)
        listed += QStringLiteral(" and %1 more").arg(names.size() - namesShown);
    return names.size() == 1 ? QStringLiteral(", and with them 1 named person who is on no other photo: %1").arg(listed)
                             : QStringLiteral(", and with them %1 named people who are on no other photo: %2")
                                   .arg(QString::number(names.size()), listed);
}

} // namespace

AlertRequest ReconnectQuestion::ask(const QString& oldName, const QString& newName, int missingPhotos,
                                    const QStringList& namedPeople)
{
    AlertRequest request;
    request.title = QStringLiteral("Reconnect to %1?").arg(quotedName(newName));
    // One arg() call for all three: a folder name may itself hold "%1".
    const QString notFound = missingPhotos == 1
        ? QStringLiteral("%1 photo of %2 was not found in %3. If you reconnect, the next scan removes it")
        : QStringLiteral("%1 photos of %2 were not found in %3. If you reconnect, the next scan removes them");
    // The wording for missing photos ends without a full stop because the people clause starts
    // with a comma, or is empty when there are no names.
    request.message = notFound.arg(QString::number(missingPhotos), quotedName(oldName), quotedName(newName))
        + peopleSentence(namedPeople)
        + QStringLiteral(".\n\nChoose Cancel to keep everything as it is, for example to put the photos back first.");
    request.buttons = {QStringLiteral("Reconnect"), QStringLiteral("Cancel")};
    request.defaultButton = 1;
    request.cancelButton = 1;
    request.destructiveButton = reconnect;
    return request;
}
