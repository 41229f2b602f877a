/*
 * Checks that a runner keeps at most its limit of jobs on a thread pool and hands each outcome to
 * a coroutine on the main thread as it finishes. In the tests that depend on timing, jobs block on
 * semaphores the test releases, so completion order is scripted. collect() drains a runner through
 * runAll() into a vector; the last test uses next() instead. Results reach the consumer while the
 * test spins the event loop, so steps wait with qWaitFor.
 */
#include "platform/async/BoundedRunner.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Counts how many jobs are inside at once; each job waits for its own gate so the test
// decides the order in which they finish.
struct Probe {
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> started{0};

    void enter()
    {
        ++started;
        const int now = ++inside;
        int seen = most.load();
        // Raises most to now unless another thread already stored more. A failed exchange reloads
        // seen: with now 3 and seen 2, if another job stores 4 first, the loop ends and 4 stays.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
    }
    void leave() { --inside; }
};

QCoro::Task<void> collect(BoundedRunner<int>& runner, std::vector<BoundedRunner<int>::Outcome>& out, bool& done)
{
    co_await runner.runAll([&](BoundedRunner<int>::Outcome& outcome) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        out.push_back(outcome);
    });
    done = true;
}

} // namespace

TEST(BoundedRunner, NeverRunsMoreThanTheLimitAndDeliversInCompletionOrder)
{
    Probe probe;
    constexpr int count = 10;
    std::vector<std::unique_ptr<QSemaphore>> gates;
    for (int i = 0; i < count; ++i)
        gates.push_back(std::make_unique<QSemaphore>());
    QThreadPool pool;
    // More threads than the runner's limit, so a peak of 4 comes from the runner and not from the
    // pool.
    pool.setMaxThreadCount(8);
    // A failed assertion must not leave jobs blocked while the pool waits for them.
    const auto openAll = qScopeGuard([&] {
        for (auto& gate : gates)
            gate->release();
        pool.waitForDone();
    });

    BoundedRunner<int> runner(&pool, 4);
    for (int i = 0; i < count; ++i) {
        runner.add([&probe, gate = gates[i].get(), i] {
            probe.enter();
            gate->acquire();
            probe.leave();
            return i * 10;
        });
    }
    std::vector<BoundedRunner<int>::Outcome> results;
    bool done = false;
    auto task = collect(runner, results, done);

    // Exactly four start at first, in order; then one more per delivered result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.started == 4; }, 5000));
    // Finish them from last to first among those running: results follow completion.
    const std::vector<int> finishOrder{3, 1, 2, 0, 7, 4, 9, 5, 6, 8};
    for (std::size_t step = 0; step < finishOrder.size(); ++step) {
        const int job = finishOrder[step];
        // Jobs start in index order, so started > job means this one has begun. Job 7 needs eight
        // starts: the first four plus one for each of the results 3, 1, 2 and 0.
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe.started > job; }, 5000)) << "job " << job << " never started";
        gates[job]->release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == step + 1; }, 5000));
        EXPECT_EQ(results.back().index, static_cast<std::size_t>(job));
        EXPECT_EQ(results.back().value, job * 10);
        // The replacement for a delivered result is already on its way, and only then.
        EXPECT_EQ(runner.running(), std::min<int>(4, count - static_cast<int>(step) - 1));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(probe.most, 4);
}

TEST(BoundedRunner, ThrowingJobBecomesAnErrorAndTheRestGoOn)
{
    QThreadPool pool;
    BoundedRunner<int> runner(&pool, 2);
    runner.add([] () -> int { throw std::runtime_error("decoder broke"); });
    // Not a std::exception, so there is no message to copy; the error just has to be non-empty.
    runner.add([] () -> int { throw 42; });
    runner.add([] { return 7; });
    std::vector<BoundedRunner<int>::Outcome> results;
    bool done = false;
    auto task = collect(runner, results, done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    ASSERT_EQ(results.size(), 3u);
    std::sort(results.begin(), results.end(), [](auto& a, auto& b) { return a.index < b.index; });
    EXPECT_FALSE(results[0].ok());
    EXPECT_EQ(results[0].error, "decoder broke");
    EXPECT_FALSE(results[1].ok());
    EXPECT_FALSE(results[1].error.isEmpty());
    EXPECT_EQ(results[2].value, 7);
}

TEST(BoundedRunner, NoJobsResolvesAtOnce)
{
    QThreadPool pool;
    BoundedRunner<int> runner(&pool, 3);
    std::vector<BoundedRunner<int>::Outcome> results;
    bool done = false;
    auto task = collect(runner, results, done);
    EXPECT_TRUE(done);
    EXPECT_TRUE(results.empty());
}

TEST(BoundedRunner, DestroyedRunnerStartsNothingMoreEndsItsWaitingConsumerAndDropsLateResults)
{
    QThreadPool pool;
    std::atomic<int> ran{0};
    QSemaphore gate;
    // Outer empty: the consumer has not resumed. Inner empty: it resumed and was told there is
    // nothing more.
    std::optional<std::optional<BoundedRunner<int>::Outcome>> got;
    auto consume = [&](BoundedRunner<int>& runner) -> QCoro::Task<void> { got = co_await runner.next(); };
    {
        BoundedRunner<int> runner(&pool, 1);
        runner.add([&] { gate.acquire(); ++ran; return 1; });
        runner.add([&] { ++ran; return 2; });
        auto consumer = consume(runner);
        EXPECT_EQ(runner.running(), 1);
    }
    EXPECT_FALSE(got) << "nothing of the consumer may run inside the runner's destructor";
    QCoreApplication::processEvents();
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
    gate.release();
    // The job uses gate and ran, so it has to be over before they go out of scope.
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
}
