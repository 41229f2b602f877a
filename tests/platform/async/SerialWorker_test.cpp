#include "platform/async/SerialWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

// A blocked background job must hold back a later sync job: the order of submission is the
// order of execution even when the caller waits.
TEST(SerialWorker, syncJobsWaitForEarlierBackgroundJobs)
{
    SerialWorker worker("test-worker");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<int> order; // touched only on the worker thread
    worker.async([&] {
        released.wait();
        order.push_back(1);
    });
    worker.async([&] { order.push_back(2); });
    std::thread releaser([&] { release.set_value(); });
    const std::vector<int> seen = worker.sync([&] {
        order.push_back(3);
        return order;
    });
    releaser.join();
    EXPECT_EQ(seen, std::vector<int>({1, 2, 3}));
}

TEST(SerialWorker, runsOnOneThreadOtherThanTheCaller)
{
    SerialWorker worker("test-worker");
    const auto first = worker.sync([] { return std::this_thread::get_id(); });
    const auto second = worker.sync([&] { return worker.isWorkerThread(); });
    EXPECT_NE(first, std::this_thread::get_id());
    EXPECT_TRUE(second);
    EXPECT_FALSE(worker.isWorkerThread());
    // A nested sync call would wait for itself; it runs inline instead.
    EXPECT_EQ(worker.sync([&] { return worker.sync([] { return 7; }); }), 7);
}

TEST(SerialWorker, exceptionsReachTheWaitingCallerAndDoNotStopTheQueue)
{
    SerialWorker worker("test-worker");
    EXPECT_THROW(worker.sync([]() -> int { throw std::runtime_error("boom"); }), std::runtime_error);
    worker.async([] { throw std::runtime_error("background boom"); });
    EXPECT_EQ(worker.sync([] { return 5; }), 5);
}

TEST(SerialWorker, destructionRunsEverythingAlreadySubmitted)
{
    std::atomic<int> ran = 0;
    {
        SerialWorker worker("test-worker");
        for (int i = 0; i < 100; ++i)
            worker.async([&] { ++ran; });
    }
    EXPECT_EQ(ran, 100);
}

} // namespace
