#include "platform/async/WorkerPools.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

QMutex registryLock;
std::vector<QThreadPool*> registry;

void waitAtExit()
{
    WorkerPools::waitForAll();
}

// Workers yield the processor to the GUI thread, as work asked for by the user yields to the
// user's interaction: with every core busy decoding or analysing, the window otherwise waited
// its turn behind its own workers. A raised nice value cannot be lowered again, so the threads
// keep it, and the pool keeps the threads.
constexpr int workerNiceness = 5;

// Below the thread that started it, which is the GUI thread or runs at its priority.
void lowerCurrentThreadPriority()
{
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, gettid());
    if (errno != 0)
        return;
    // Only a hint to the scheduler: where it is refused, the worker simply runs as it is.
    (void)setpriority(PRIO_PROCESS, gettid(), std::min(current + workerNiceness, 19));
}

// Starts every thread of the pool at once and lowers each one's priority before any job runs
// on it. Each first job waits until all have started, so no two share a thread; but not for
// good, as a thread the system refused to start would otherwise hold the pool's others.
void startThreadsBelowTheWindow(QThreadPool* pool)
{
    struct Arrivals {
        std::mutex lock;
        std::condition_variable allArrived;
        int missing = 0;
    };
    const int count = pool->maxThreadCount();
    auto arrivals = std::make_shared<Arrivals>();
    arrivals->missing = count;
    pool->setExpiryTimeout(-1);
    for (int i = 0; i < count; ++i) {
        pool->start([arrivals] {
            lowerCurrentThreadPriority();
            std::unique_lock locked(arrivals->lock);
            if (--arrivals->missing == 0)
                arrivals->allArrived.notify_all();
            arrivals->allArrived.wait_for(locked, std::chrono::seconds(2), [&] { return arrivals->missing <= 0; });
        });
    }
}

} // namespace

QThreadPool* WorkerPools::make(const QString& name, int maxThreadCount)
{
    auto* pool = new QThreadPool;
    pool->setObjectName(name);
    pool->setMaxThreadCount(maxThreadCount);
    startThreadsBelowTheWindow(pool);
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
