#pragma once

#include <QString>

class TrelvaneApplication;

// Photographs the window into `folder`, then quits; scripts/screenshots uses it to check the
// look without a display. On the way it adds the folder named by TRELVANE_SCREENSHOT_SOURCE
// as a source through the window's own folder chooser, photographs the manage-sources sheet,
// starts a scan from the People page (photographing the source sheet and the page under
// the scanning overlay), waits for the scan to end, then photographs every tab and the
// About card.
namespace ScreenshotRunner {
void start(TrelvaneApplication& app, const QString& folder);
}
