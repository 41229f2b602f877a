#include "app/shell/screenshots/ScreenshotSupport.h"

QCoro::Task<> photographSimilarFaces(ScreenshotScene)
{
    co_return;
}
