#include "ui/widgets/PageSlider.h"

#include <QWheelEvent>

PageSlider::PageSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
    // The wheel alone must never pick the slider: it would then take the next notch.
    setFocusPolicy(Qt::StrongFocus);
}

void PageSlider::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        // Ignored, the event goes on to the widgets that hold the slider: the page scrolls.
        event->ignore();
        return;
    }
    QSlider::wheelEvent(event);
}
