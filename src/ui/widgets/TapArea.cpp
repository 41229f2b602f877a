/*
 * Takes its size from whatever layout it is given, or zero without one, and turns enter and leave
 * events into a hover state with a signal.
 */
#include "ui/widgets/TapArea.h"

#include <QLayout>

TapArea::TapArea(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab only: a click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

QSize TapArea::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(0, 0);
}

QSize TapArea::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

// The base class leaves this pure virtual, so the empty body is needed.
void TapArea::paintEvent(QPaintEvent*)
{
}

void TapArea::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void TapArea::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

bool TapArea::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void TapArea::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    // Set before the signal, so slots that call isHovered() see the new state.
    m_hovered = hovered;
    emit hoveredChanged(hovered);
    update();
}
