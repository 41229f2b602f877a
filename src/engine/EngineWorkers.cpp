/*
 * Hands out two separate worker pools, each created on first use and shared by every later caller.
 */
#include "engine/EngineWorkers.h"
#include "platform/async/WorkerPools.h"

#include <QThreadPool>

QThreadPool& EngineWorkers::pool()
{
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("engine-work"), 2);
    return *pool;
}

QThreadPool& EngineWorkers::groupingPool()
{
    // The priority is set inside the static's initialiser, so no caller can get the pool before it
    // applies.
    static QThreadPool* pool = [] {
        QThreadPool* p = WorkerPools::make(QStringLiteral("duplicate-grouping"), 2);
        p->setThreadPriority(QThread::LowPriority);
        return p;
    }();
    return *pool;
}
