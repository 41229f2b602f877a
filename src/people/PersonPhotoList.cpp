/*
 * Derives the shown photos from three containers: the fixed original list, the renames and the
 * deletions. Neither change touches m_original, so order and identity hold.
 */
#include "people/PersonPhotoList.h"

#include <utility>

PersonPhotoList::PersonPhotoList(QStringList identifiers)
    : m_original(std::move(identifiers))
{
}

QStringList PersonPhotoList::visibleIdentifiers() const
{
    QStringList visible;
    visible.reserve(m_original.size());
    for (const QString& original : m_original) {
        if (!m_deleted.contains(original))
            visible.append(m_current.value(original, original));
    }
    return visible;
}

bool PersonPhotoList::applyRename(const QString& oldIdentifier, const QString& newIdentifier)
{
    bool changed = false;
    for (const QString& original : std::as_const(m_original)) {
        // Compares current names, so renames chain: after a to b, the event b to c finds a and
        // stores c for it.
        if (m_deleted.contains(original) || m_current.value(original, original) != oldIdentifier)
            continue;
        m_current.insert(original, newIdentifier);
        changed = true;
    }
    return changed;
}

bool PersonPhotoList::markDeleted(const QString& identifier)
{
    for (const QString& original : std::as_const(m_original)) {
        if (!m_deleted.contains(original) && m_current.value(original, original) == identifier) {
            m_deleted.insert(original);
            return true;
        }
    }
    return false;
}
