#include "platform/async/WorkerPools.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>

#include <vector>

namespace {

QMutex registryLock;
std::vector<QThreadPool*> registry;

void waitAtExit()
{
    WorkerPools::waitForAll();
}

} // namespace

QThreadPool* WorkerPools::make(const QString& name, int maxThreadCount)
{
    auto* pool = new QThreadPool;
    pool->setObjectName(name);
    pool->setMaxThreadCount(maxThreadCount);
    QMutexLocker locked(&registryLock);
    if (registry.empty())
        qAddPostRoutine(&waitAtExit);
    registry.push_back(pool);
    return pool;
}

bool WorkerPools::waitForAll(QDeadlineTimer deadline)
{
    std::vector<QThreadPool*> pools;
    {
        QMutexLocker locked(&registryLock);
        pools = registry;
    }
    bool done = true;
    for (QThreadPool* pool : pools)
        done = pool->waitForDone(int(deadline.remainingTime())) && done;
    return done;
}
