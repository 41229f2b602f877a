#pragma once

#include <QString>

class QWidget;

// Room for a window's whole title. A desktop's title bar never widens its window: a title
// that does not fit is cut, on some desktops in the middle ("Merge in… rson 54?").
namespace TitleBarFit {

// The window width a title bar needs to show `title` whole: the title in a bold title-bar
// font, with room for the bar's icon and buttons.
int width(const QString& title);

// Widens `window` (before it is shown) so its title fits, within its screen's free width.
void widen(QWidget* window);

} // namespace TitleBarFit
