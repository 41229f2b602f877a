#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>

// The photos a person detail sheet shows: the person's photos as the sheet opened, less the
// ones deleted from it, each under its current identifier after file renames. Entries are
// kept by the identifier the sheet was given, so a deleted photo stays deleted and a renamed
// one stays shown even when another file later takes the deleted one's name.
class PersonPhotoList {
public:
    explicit PersonPhotoList(QStringList identifiers);

    // The current identifiers in the original order, deleted ones left out.
    QStringList visibleIdentifiers() const;

    // A rename event: the shown photo that is now `oldIdentifier` becomes `newIdentifier`.
    // A photo the sheet never showed changes nothing. Says whether anything changed.
    bool applyRename(const QString& oldIdentifier, const QString& newIdentifier);
    // The shown photo that is now `identifier` leaves the list. Says whether one did.
    bool markDeleted(const QString& identifier);

private:
    QStringList m_original;
    QHash<QString, QString> m_current; // original -> current, for renamed photos only
    QSet<QString> m_deleted;           // originals
};
