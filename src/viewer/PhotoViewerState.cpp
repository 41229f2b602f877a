/*
 * Keeps the viewer's position in its list of photos together with the zoom, rotation and drag
 * offset, without any widgets. Changes of photo after construction pass through makeCurrent, which
 * resets the view and returns true, so callers learn from the result whether another photo is now
 * shown.
 */
#include "viewer/PhotoViewerState.h"

#include <QCoreApplication>

#include <algorithm>

// The list is copied and then moved from, so m_identifiers must be declared before m_items. It
// keeps the list as given, while m_items may gain the initial photo in front.
PhotoViewerState::PhotoViewerState(QStringList identifiers, QString initialIdentifier)
    : m_identifiers(identifiers), m_items(std::move(identifiers)), m_current(std::move(initialIdentifier))
{
    if (!m_items.contains(m_current))
        m_items.prepend(m_current);
}

int PhotoViewerState::currentIndex() const
{
    // A photo that is not in the list gives -1 from indexOf, which becomes 0.
    return std::max(0, static_cast<int>(m_items.indexOf(m_current)));
}

bool PhotoViewerState::showPhoto(int index)
{
    if (index < 0 || index >= m_items.size())
        return false;
    return makeCurrent(m_items.at(index));
}

bool PhotoViewerState::setCurrent(const QString& identifier)
{
    return makeCurrent(identifier);
}

bool PhotoViewerState::setIdentifiers(const QStringList& identifiers)
{
    // Compares with the list last received, not with m_items, which may hold an added or renamed
    // photo.
    if (identifiers == m_identifiers)
        return false;
    m_identifiers = identifiers;
    // An empty list leaves the old items in place, so the current photo stays on screen.
    if (identifiers.isEmpty())
        return false;
    // Must be read before m_items is replaced. If the third of three photos vanishes, old index 2
    // is limited to 1 and the new last photo is shown.
    const int oldIndex = currentIndex();
    m_items = identifiers;
    if (m_items.contains(m_current))
        return false;
    return makeCurrent(m_items.at(std::min(oldIndex, static_cast<int>(m_items.size()) - 1)));
}

bool PhotoViewerState::applyRename(const QString& oldIdentifier, const QString& newIdentifier)
{
    // Replaced in place before the current photo changes, so its position and the counter stay the
    // same.
    if (const auto at = m_items.indexOf(oldIdentifier); at >= 0)
        m_items[at] = newIdentifier;
    if (m_current != oldIdentifier)
        return false;
    return makeCurrent(newIdentifier);
}

void PhotoViewerState::zoomIn()
{
    m_zoom = std::min(m_zoom + zoomStep, maximumZoom);
}

void PhotoViewerState::zoomOut()
{
    m_zoom = std::max(m_zoom - zoomStep, minimumZoom);
    // The comparison is exact because std::max returns the limit itself. The offset is cleared
    // since dragging is ignored at this zoom and could not bring the photo back.
    if (m_zoom == minimumZoom) {
        m_offset = {};
        m_dragBase = {};
    }
}

void PhotoViewerState::rotate()
{
    m_rotation += 90;
}

void PhotoViewerState::fitToWindow()
{
    resetView();
}

void PhotoViewerState::toggleZoom()
{
    m_zoom = m_zoom > minimumZoom ? minimumZoom : 2.0;
    m_offset = {};
    m_dragBase = {};
}

void PhotoViewerState::dragChanged(QPointF translation)
{
    if (m_zoom > minimumZoom)
        m_offset = m_dragBase + translation;
}

// The translation is added to the base, not to the last offset. From base 10, moves of 5 and then
// 8 give 15 and 18; the next drag starts from 18.
void PhotoViewerState::dragEnded()
{
    m_dragBase = m_offset;
}

PhotoViewerState::StripRange PhotoViewerState::stripRange() const
{
    if (m_items.isEmpty())
        return {};
    const int index = currentIndex();
    // Both ends are inclusive and kept within the list, so the strip is shorter near either end.
    return {std::max(0, index - stripReach), std::min(index + stripReach, static_cast<int>(m_items.size()) - 1)};
}

QStringList PhotoViewerState::stripItems() const
{
    const StripRange range = stripRange();
    return m_items.mid(range.first, range.count());
}

QString PhotoViewerState::counterText() const
{
    return QCoreApplication::translate("PhotoViewer", "%1 / %2").arg(currentIndex() + 1).arg(m_items.size());
}

bool PhotoViewerState::makeCurrent(const QString& identifier)
{
    if (identifier == m_current)
        return false;
    m_current = identifier;
    resetView();
    return true;
}

void PhotoViewerState::resetView()
{
    m_zoom = minimumZoom;
    m_rotation = 0;
    m_offset = {};
    m_dragBase = {};
}
