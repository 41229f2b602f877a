/*
 * Builds the single-thread pool on first use, then reuses it.
 */
#include "platform/async/Discard.h"
#include "platform/async/WorkerPools.h"

QThreadPool& Discard::pool()
{
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("discard"), 1);
    return *pool;
}
