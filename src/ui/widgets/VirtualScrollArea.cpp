/*
 * Drives layout and placement for a subclass that supplies layOut(), contentHeight(), scrollStep()
 * and place(). Resize and show go through relayout(), which sets up the scroll bar between laying
 * out and placing; a scroll only places. Rebinds and scroll targets requested while hidden wait in
 * m_rebindAllOnShow and m_pendingScroll until showEvent().
 */
#include "ui/widgets/VirtualScrollArea.h"

#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

VirtualScrollArea::VirtualScrollArea(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
}

int VirtualScrollArea::scrollTop() const
{
    return verticalScrollBar()->value();
}

void VirtualScrollArea::relayout(Rebind rebind)
{
    if (!isVisible()) {
        // Only a full rebind needs remembering, as showEvent() lays out again anyway.
        m_rebindAllOnShow |= rebind == Rebind::all;
        return;
    }
    if (std::exchange(m_rebindAllOnShow, false))
        rebind = Rebind::all;
    layOut();
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    bar->setPageStep(std::max(1, height));
    bar->setSingleStep(std::max(1, scrollStep()));
    // Showing or hiding the scroll bar resizes the viewport, which lays out again from
    // within; placing afterwards uses whichever layout is current then.
    bar->setRange(0, std::max(0, contentHeight() - height));
    // Needed even after setRange(), which leads to scrollContentsBy() only if the offset had to
    // change.
    place(rebind);
}

void VirtualScrollArea::rebindVisible()
{
    // A flag still set while visible means the relayout on show is yet to run; this request joins
    // it instead of placing with an old layout.
    if (isVisible() && !m_rebindAllOnShow)
        place(Rebind::all);
    else
        m_rebindAllOnShow = true;
}

void VirtualScrollArea::scrollWhenShown(std::function<int(int, int)> target)
{
    if (!isVisible()) {
        // A later request replaces an earlier one.
        m_pendingScroll = std::move(target);
        return;
    }
    m_pendingScroll = nullptr;
    verticalScrollBar()->setValue(target(scrollTop(), viewport()->height()));
}

void VirtualScrollArea::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout(Rebind::changed);
}

void VirtualScrollArea::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Comes before the pending scroll, whose target needs the new geometry and whose setValue() is
    // clamped to the new range.
    relayout(Rebind::changed);
    if (auto pending = std::exchange(m_pendingScroll, nullptr))
        scrollWhenShown(std::move(pending));
}

void VirtualScrollArea::scrollContentsBy(int, int)
{
    // The deltas are ignored because place() works from the absolute offset.
    if (isVisible())
        place(Rebind::changed);
}

void VirtualScrollArea::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}
