/*
 * Supplies each named colour as a fixed, fully opaque RGB value built on the call, so none of them
 * follows a widget's palette, and a caller may alter its copy without affecting others.
 */
#include "ui/kit/SystemColors.h"

QColor SystemColors::blue() { return QColor(0, 122, 255); }
QColor SystemColors::green() { return QColor(40, 205, 65); }
QColor SystemColors::orange() { return QColor(255, 149, 0); }
QColor SystemColors::red() { return QColor(255, 59, 48); }
QColor SystemColors::purple() { return QColor(175, 82, 222); }
QColor SystemColors::pink() { return QColor(255, 45, 85); }
QColor SystemColors::teal() { return QColor(89, 173, 196); }
QColor SystemColors::yellow() { return QColor(255, 204, 0); }
QColor SystemColors::gray() { return QColor(142, 142, 147); }
QColor SystemColors::indigo() { return QColor(88, 86, 214); }
QColor SystemColors::mint() { return QColor(0, 199, 190); }
