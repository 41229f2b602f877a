#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>

// Orders people's names as a file manager orders file names: case-insensitively, runs of
// digits by their value ("Person 2" before "Person 10"), and canonically equivalent
// spellings (composed or decomposed accents) as equal. Under the C locale, which collates
// by code point only, it collates as English instead.
class PersonNameCollator {
public:
    explicit PersonNameCollator(const QLocale& locale = QLocale());

    // Keys compare negative, zero or positive as one name orders before, with or after
    // another.
    QCollatorSortKey sortKey(const QString& name) const;

    static QLocale collationLocale(const QLocale& locale);

private:
    QCollator m_collator;
};
