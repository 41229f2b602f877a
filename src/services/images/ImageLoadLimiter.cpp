/*
 * Builds the shared limiter on first use, with defaultSlots slots.
 */
#include "services/images/ImageLoadLimiter.h"

ImageLoadLimiter& ImageLoadLimiter::shared()
{
    static ImageLoadLimiter limiter(defaultSlots);
    return limiter;
}
