#pragma once

#include <QString>

class TrelvaneApplication;

// Photographs the window once per tab and with the About card open, into `folder`, then
// quits. Used by scripts/screenshots to check the layout without a display.
namespace ScreenshotRunner {
void start(TrelvaneApplication& app, const QString& folder);
}
