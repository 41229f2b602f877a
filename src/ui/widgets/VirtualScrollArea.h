#pragma once

#include <QAbstractScrollArea>

#include <functional>

// What the virtualised views share: a vertical scroll area whose content is laid out by a
// subclass for the viewport's width and placed as recycled child widgets of the viewport.
// It lays out again on resize and show, places again on every scroll, scrolls by keyboard
// (arrows, Page Up/Down, Home/End) and wheel, and keeps a scroll request made while hidden
// until the view is shown. A hidden view lays out and binds nothing.
class VirtualScrollArea : public QAbstractScrollArea {
    Q_OBJECT
protected:
    explicit VirtualScrollArea(QWidget* parent);

    enum class Rebind { changed, all };

    // Recomputes the geometry for viewport()->width().
    virtual void layOut() = 0;
    virtual int contentHeight() const = 0;
    virtual int scrollStep() const = 0;
    // Makes, binds and places the cells for the current scroll offset.
    virtual void place(Rebind rebind) = 0;

    // Lays out and places now when shown; otherwise on show.
    void relayout(Rebind rebind);
    // Binds every visible cell again, now when shown; otherwise on show.
    void rebindVisible();
    // Scrolls to the offset `target(currentTop, viewportHeight)` gives, now or on show.
    void scrollWhenShown(std::function<int(int currentTop, int viewportHeight)> target);
    int scrollTop() const;

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<int(int, int)> m_pendingScroll;
    bool m_rebindAllOnShow = false;
};
