#include "people/PersonNameCollator.h"

PersonNameCollator::PersonNameCollator(const QLocale& locale)
    : m_collator(collationLocale(locale))
{
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setIgnorePunctuation(false);
}

QLocale PersonNameCollator::collationLocale(const QLocale& locale)
{
    // Qt collates the C locale by code point, which ignores numeric mode and case folding.
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QCollatorSortKey PersonNameCollator::sortKey(const QString& name) const
{
    return m_collator.sortKey(name.normalized(QString::NormalizationForm_C));
}
