#include "engine/EngineWorkers.h"

#include <QThreadPool>

QThreadPool& EngineWorkers::pool()
{
    // Never destroyed: a job may still be running while the process ends.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("engine-work"));
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}
