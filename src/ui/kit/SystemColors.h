#pragma once

#include <QColor>

// The desktop's named colours in their light appearance, for the places where a screen asks
// for "the system red" rather than a palette colour.
namespace SystemColors {
QColor blue();
QColor green();
QColor orange();
QColor red();
QColor purple();
QColor pink();
QColor teal();
QColor yellow();
QColor gray();
QColor indigo();
QColor mint();
}
