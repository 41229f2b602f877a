#include "ui/desktop/TitleBarFit.h"

#include "ui/theme/Fonts.h"

#include <QFontMetrics>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Desktops draw titles at about 11 points, bold; Inter at 15 pixels is at least as wide as
// their fonts at that size.
constexpr qreal titleFontPixels = 15;
// The window icon, the close, maximise and minimise buttons and the bar's margins.
constexpr int titleBarControls = 160;

} // namespace

int TitleBarFit::width(const QString& title)
{
    const QFontMetricsF metrics(Fonts::system(titleFontPixels, QFont::Bold));
    return int(std::ceil(metrics.horizontalAdvance(title))) + titleBarControls;
}

void TitleBarFit::widen(QWidget* window)
{
    const QScreen* screen = window->screen();
    const int free = screen ? screen->availableGeometry().width() : window->width();
    const int wanted = std::min(width(window->windowTitle()), free);
    // A window not sized yet would take its size hint when shown.
    const QSize current = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    if (current.width() < wanted)
        window->resize(wanted, current.height());
}
