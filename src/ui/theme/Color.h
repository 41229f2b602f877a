#pragma once

#include <QColor>
#include <QStringView>

// Turns a hexadecimal colour text into an opaque sRGB colour. It never fails: "#", blanks
// around the text and a "0x" prefix are accepted, only the lowest 24 bits of the number
// count, and a text that starts with no hexadecimal digit gives black.
namespace Color {
QColor fromHex(QStringView text);
}
