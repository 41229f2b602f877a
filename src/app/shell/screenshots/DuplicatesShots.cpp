#include "app/shell/screenshots/ScreenshotSupport.h"

QCoro::Task<> photographDuplicates(ScreenshotScene)
{
    co_return;
}
