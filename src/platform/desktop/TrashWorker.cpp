/*
 * Hands out one shared thread pool, created on the first call and reused afterwards.
 */
#include "platform/desktop/TrashWorker.h"

#include "platform/async/WorkerPools.h"

#include <QThreadPool>

namespace TrashWorker {

QThreadPool& pool()
{
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("trash"), 1);
    return *pool;
}

} // namespace TrashWorker
