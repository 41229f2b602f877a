#include "engine/EngineWorkers.h"
#include "platform/async/WorkerPools.h"

#include <QThreadPool>

QThreadPool& EngineWorkers::pool()
{
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("engine-work"), 2);
    return *pool;
}
