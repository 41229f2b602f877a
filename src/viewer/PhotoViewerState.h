#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

// What the photo viewer shows, without a window: the list it steps through, the photo on
// screen and the view-only zoom, rotation and pan of that photo. Every change of the current
// photo resets the view, so each photo starts at zoom 1, unrotated and centred. The methods
// that can move to another photo say whether they did, so the widget knows to load it.
class PhotoViewerState {
public:
    static constexpr double minimumZoom = 1.0;
    static constexpr double maximumZoom = 5.0;
    static constexpr double zoomStep = 0.5;
    // How many photos the strip shows on each side of the current one.
    static constexpr int stripReach = 3;

    // The list starts as `identifiers` with `initialIdentifier` in front when it is missing.
    PhotoViewerState(QStringList identifiers, QString initialIdentifier);

    const QStringList& items() const { return m_items; }
    const QString& current() const { return m_current; }
    // The first position of the current photo; 0 when the list lacks it.
    int currentIndex() const;
    bool hasPrevious() const { return currentIndex() >= 1; }
    bool hasNext() const { return currentIndex() < m_items.size() - 1; }

    double zoom() const { return m_zoom; }
    // Clockwise degrees; grows by 90 a turn and never wraps.
    double rotation() const { return m_rotation; }
    QPointF offset() const { return m_offset; }
    QPointF dragBase() const { return m_dragBase; }

    // Moves to the photo at `index`; nothing outside the list.
    bool showPhoto(int index);
    bool showPrevious() { return showPhoto(currentIndex() - 1); }
    bool showNext() { return showPhoto(currentIndex() + 1); }
    // Makes `identifier` current (a strip cell was clicked).
    bool setCurrent(const QString& identifier);

    // The owner passed a list. A list equal to the last one passed changes nothing; an empty
    // one is ignored. When the new list lacks the current photo, the photo now at its old
    // position (or the last one) becomes current.
    bool setIdentifiers(const QStringList& identifiers);
    // A photo was renamed: its first occurrence in the list and the current photo follow it.
    bool applyRename(const QString& oldIdentifier, const QString& newIdentifier);

    void zoomIn();
    void zoomOut();
    void rotate();
    void fitToWindow();
    void toggleZoom();
    // A drag pans only while zoomed in; each drag continues from where the last one ended.
    void dragChanged(QPointF translation);
    void dragEnded();

    // The strip: positions first..last of `items`, both included, around the current photo.
    struct StripRange {
        int first = 0;
        int last = -1;
        int count() const { return last - first + 1; }
    };
    StripRange stripRange() const;
    QStringList stripItems() const;
    // "3 / 12".
    QString counterText() const;

private:
    bool makeCurrent(const QString& identifier);
    void resetView();

    QStringList m_identifiers; // as the owner last passed them
    QStringList m_items;
    QString m_current;
    double m_zoom = minimumZoom;
    double m_rotation = 0;
    QPointF m_offset;
    QPointF m_dragBase;
};
