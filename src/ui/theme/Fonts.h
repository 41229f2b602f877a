#pragma once

#include <QFont>

// Inter at pixel sizes (one point of the interface is one pixel). The text styles carry
// the sizes and weights of the platform styles the screens name.
namespace Fonts {
inline constexpr const char* family = "Inter";

// Makes Inter at body size the application's default font.
void installApplicationFont();

QFont system(qreal pixelSize, QFont::Weight weight = QFont::Normal);

QFont title();        // 22
QFont title2();       // 17
QFont title3();       // 15
QFont headline();     // 13 semibold
QFont body();         // 13
QFont callout();      // 12
QFont subheadline();  // 11
QFont footnote();     // 10
QFont caption();      // 10
QFont caption2();     // 10

QFont bold(QFont font);
QFont weighted(QFont font, QFont::Weight weight);
}
