#include "app/shell/screenshots/ScreenshotSupport.h"

QCoro::Task<> photographLibrary(ScreenshotScene)
{
    co_return;
}
