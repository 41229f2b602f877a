/*
 * Sets glibc's mmap threshold to 1 MiB, which also ends its automatic adjustment; a refusal is
 * only logged.
 */
#include "platform/core/LargeAllocations.h"

#include <QtGlobal>

#include <malloc.h>
#include <mutex>

void LargeAllocations::keepInOwnMappings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (mallopt(M_MMAP_THRESHOLD, 1024 * 1024) != 1)
            qWarning("could not fix the allocator's mmap threshold; large buffers may stay resident");
    });
}
