/*
 * Works out which named people would go with a set of photos, and words the alerts shown before a
 * source is reconnected or removed. The names from namedPeopleOnlyOn come back in through
 * reconnect and remove, where peopleClause turns them into a clause in mid-sentence. Both then
 * pass through question, which fixes the button order that callers compare the answer with.
 */
#include "engine/SourceQuestions.h"

#include "engine/FullLibraryScanViewModel.h"
#include "engine/QuotedName.h"

namespace {

// Names beyond this many are only counted: seven names give the first five, then " and 2 more".
constexpr qsizetype namesShown = 5;

// ", and with them 2 named people who are on no other photo: A, B"; `them` is the pronoun of
// the photos before it.
QString peopleClause(const QStringList& names, const QString& them)
{
    if (names.isEmpty())
        return {};
    QString listed = names.mid(0, namesShown).join(QStringLiteral(", "));
    if (names.size() > namesShown)
        listed += QStringLiteral(" and %1 more").arg(names.size() - namesShown);
    const QString people = names.size() == 1 ? QStringLiteral("1 named person who is")
                                             : QStringLiteral("%1 named people who are").arg(names.size());
    // The names are appended after arg() has run, so a name that holds "%1" stays as typed.
    return QStringLiteral(", and with %1 %2 on no other photo: ").arg(them, people) + listed;
}

// Has no closing punctuation: reconnect goes on with a comma, remove ends it with a full stop.
const QString cancelKeepsAll = QStringLiteral("Choose Cancel to keep everything as it is");

AlertRequest question(QString title, QString message, const QString& goAhead)
{
    AlertRequest request;
    request.title = std::move(title);
    request.message = std::move(message);
    request.buttons = {goAhead, QStringLiteral("Cancel")};
    request.defaultButton = 1;
    request.cancelButton = 1;
    // The parameter goAhead is the button's label and hides the constant, so the index needs the
    // namespace in front. It must match the label's place in the button list above.
    request.destructiveButton = SourceQuestions::goAhead;
    return request;
}

} // namespace

AlertRequest SourceQuestions::reconnect(const QString& oldName, const QString& newName, int missingPhotos,
                                        const QStringList& namedPeople)
{
    // One arg() call for all three: a folder name may itself hold "%1".
    const bool one = missingPhotos == 1;
    // Carries no full stop, because peopleClause may still extend the sentence; the count goes in
    // as a string to share the one arg() call with the names.
    const QString notFound = one
        ? QStringLiteral("%1 photo of %2 was not found in %3. If you reconnect, the next scan removes it")
        : QStringLiteral("%1 photos of %2 were not found in %3. If you reconnect, the next scan removes them");
    return question(QStringLiteral("Reconnect to %1?").arg(quotedName(newName)),
                    notFound.arg(QString::number(missingPhotos), quotedName(oldName), quotedName(newName))
                        + peopleClause(namedPeople, one ? QStringLiteral("it") : QStringLiteral("them"))
                        + QStringLiteral(".\n\n") + cancelKeepsAll
                        + QStringLiteral(", for example to put the photos back first."),
                    QStringLiteral("Reconnect"));
}

AlertRequest SourceQuestions::remove(const QString& name, int photos, const QStringList& namedPeople)
{
    const bool one = photos == 1;
    const QString leaving = one ? QStringLiteral("If you remove %1, its %2 photo leaves Trelvane")
                                : QStringLiteral("If you remove %1, its %2 photos leave Trelvane");
    // Starts with the full stop that ends the sentence before it, with or without a people clause
    // between them.
    const QString stays = one ? QStringLiteral(". The file itself stays on disk.\n\n")
                              : QStringLiteral(". The files themselves stay on disk.\n\n");
    return question(QStringLiteral("Remove %1?").arg(quotedName(name)),
                    leaving.arg(quotedName(name), QString::number(photos))
                        + peopleClause(namedPeople, one ? QStringLiteral("it") : QStringLiteral("them")) + stays
                        + cancelKeepsAll + u'.',
                    QStringLiteral("Remove"));
}

AlertRequest SourceQuestions::alreadyASource(const QString& folder, const QString& reconnecting)
{
    // Sets no buttons, as there is nothing to choose: mayReconnectTo waits for the alert and
    // ignores its answer.
    AlertRequest request;
    request.title = QStringLiteral("That folder is already a source");
    request.message = QStringLiteral("%1 is already added as a source, so %2 was not reconnected to it: two "
                                     "sources of one folder would count its photos twice.\n\nChoose another "
                                     "folder to reconnect %2 to.")
                          .arg(quotedName(folder), quotedName(reconnecting));
    return request;
}

QStringList SourceQuestions::namedPeopleOnlyOn(const QSet<QString>& photos, const QList<FaceRecord>& faces,
                                               const QList<PersonRecord>& persons)
{
    // A person can land in both sets: with one face on a photo in `photos` and one on another
    // photo, they are in `elsewhere` too and so are not listed.
    QSet<QUuid> onThem;
    QSet<QUuid> elsewhere;
    for (const FaceRecord& face : faces)
        (photos.contains(face.assetLocalIdentifier) ? onThem : elsewhere).insert(face.personID);
    QStringList names;
    for (const PersonRecord& person : persons) {
        // People with automatic names are left out, so a removal that would take only such people
        // goes ahead without a question.
        if (onThem.contains(person.id) && !elsewhere.contains(person.id)
            && !FullLibraryScanViewModel::isAutomaticName(person.name))
            names.append(person.name);
    }
    return names;
}
