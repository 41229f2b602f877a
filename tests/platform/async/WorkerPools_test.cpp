#include "platform/async/WorkerPools.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThreadPool>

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
