#pragma once

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

// Turns the mouse wheel `notches` notches (positive: away from the user) over the middle of
// `widget`, delivered as the window system delivers it: a widget that ignores the wheel
// passes it on to the widgets that hold it. (Qt passes on only spontaneous wheel events.)
inline void turnWheel(QWidget* widget, int notches)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), {}, QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent straight to notify(): sendEvent() would mark it not spontaneous again.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(widget, &wheel);
}
