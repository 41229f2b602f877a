#include "platform/async/WorkerPools.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>

#include <sys/resource.h>
#include <unistd.h>

#include <latch>
#include <vector>

TEST(WorkerPools, WaitingForAllPoolsEndsOnlyOnceEveryPoolsJobsHaveEnded)
{
    // Kept, as the application keeps its pools: the registry waits for them at exit.
    static QThreadPool* first = WorkerPools::make(QStringLiteral("first"), 1);
    static QThreadPool* second = WorkerPools::make(QStringLiteral("second"), 1);
    QSemaphore gate;
    QSemaphore ended;
    first->start([&] { ended.release(); });
    second->start([&] { gate.acquire(); ended.release(); });

    EXPECT_FALSE(WorkerPools::waitForAll(QDeadlineTimer(50)));
    gate.release();
    EXPECT_TRUE(WorkerPools::waitForAll());
    EXPECT_EQ(ended.available(), 2);
}

TEST(WorkerPools, EveryThreadOfAPoolRunsBelowThePriorityOfTheThreadThatMadeIt)
{
    const int own = getpriority(PRIO_PROCESS, gettid());
    if (own >= 19)
        GTEST_SKIP() << "this thread already runs at the lowest priority";
    constexpr int threads = 3;
    // Kept, as the application keeps its pools.
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("below"), threads);
    // Held together, the jobs take every thread of the pool.
    std::latch together(threads);
    QMutex lock;
    std::vector<int> seen;
    QSemaphore ended;
    for (int i = 0; i < threads; ++i) {
        pool->start([&] {
            together.arrive_and_wait();
            {
                const QMutexLocker locked(&lock);
                seen.push_back(getpriority(PRIO_PROCESS, gettid()));
            }
            ended.release();
        });
    }
    // Not waitForDone(): it ends the pool's threads.
    ASSERT_TRUE(ended.tryAcquire(threads, 5000));
    ASSERT_EQ(seen.size(), std::size_t(threads));
    for (int nice : seen)
        EXPECT_GT(nice, own);
    EXPECT_EQ(getpriority(PRIO_PROCESS, gettid()), own) << "the caller keeps its own priority";
}
