/*
 * Exercises a byte budget that blocks threads until their share fits, first come first served.
 * Each Taker asks on its own thread, publishes progress through atomic flags and holds its lease
 * until release is set. The tests wait for waiting() to reach the expected count before adding the
 * next taker, which fixes the order of arrival, and read inFlight() for the bytes held.
 */
#include "platform/decoders/DecodeByteBudget.h"

#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// One taker on its own thread, as the decoding workers are; holds what it took until told.
class Taker {
public:
    // The thread starts here and may touch the flags at once, so m_thread must stay declared after
    // them; members are built in declaration order.
    Taker(DecodeByteBudget& budget, qint64 bytes)
        : m_budget(budget)
        , m_thread([this, &budget, bytes] {
            auto lease = budget.take(bytes, [this] { return abandon.load(); });
            gotLease = lease.has_value();
            ended = true;
            while (lease && !release.load())
                std::this_thread::yield();
            lease.reset(); // gives the bytes back before anyone is told this taker is done
            done = true;
        })
    {
    }
    // Covers both a taker that holds a lease and one still in line: wakeAll() makes the waiter
    // look at abandon again, and without it join() could block for good.
    ~Taker()
    {
        release = true;
        abandon = true;
        m_budget.wakeAll();
        m_thread.join();
    }

    std::atomic<bool> abandon = false;
    std::atomic<bool> release = false;
    std::atomic<bool> ended = false; // take() returned
    std::atomic<bool> gotLease = false;
    std::atomic<bool> done = false;

private:
    DecodeByteBudget& m_budget;
    std::thread m_thread;
};

bool eventually(const std::atomic<bool>& flag)
{
    return QTest::qWaitFor([&] { return flag.load(); }, 5000);
}

} // namespace

TEST(DecodeByteBudgetTest, TakersFitOrWaitInArrivalOrderAndAnOversizedOneRunsAlone)
{
    DecodeByteBudget budget(100);
    Taker first(budget, 60);
    ASSERT_TRUE(eventually(first.ended));
    EXPECT_TRUE(first.gotLease);

    Taker big(budget, 50); // 110 would exceed the budget
    ASSERT_TRUE(QTest::qWaitFor([&] { return budget.waiting() == 1; }, 5000));
    Taker small(budget, 10); // would fit, but never overtakes the one ahead
    ASSERT_TRUE(QTest::qWaitFor([&] { return budget.waiting() == 2; }, 5000));
    EXPECT_FALSE(small.ended);

    first.release = true;
    ASSERT_TRUE(eventually(big.ended));
    ASSERT_TRUE(eventually(small.ended));
    EXPECT_TRUE(big.gotLease && small.gotLease);
    // 50 + 10, after the first 60 went back.
    EXPECT_EQ(budget.inFlight(), 60);

    // 500 can never fit in 100, so it is let in once nothing else is held.
    Taker oversized(budget, 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return budget.waiting() == 1; }, 5000));
    big.release = true;
    small.release = true;
    ASSERT_TRUE(eventually(oversized.ended));
    EXPECT_TRUE(oversized.gotLease);
    EXPECT_EQ(budget.inFlight(), 500);
    oversized.release = true;
    ASSERT_TRUE(eventually(oversized.done));
    EXPECT_EQ(budget.inFlight(), 0);
}

TEST(DecodeByteBudgetTest, AnAbandonedWaiterLeavesAndTheNextInLineGoesOn)
{
    DecodeByteBudget budget(100);
    Taker holder(budget, 70);
    ASSERT_TRUE(eventually(holder.ended));
    Taker abandoned(budget, 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return budget.waiting() == 1; }, 5000));
    Taker behind(budget, 20); // fits beside the holder once nobody is ahead of it
    ASSERT_TRUE(QTest::qWaitFor([&] { return budget.waiting() == 2; }, 5000));

    abandoned.abandon = true;
    budget.wakeAll();
    ASSERT_TRUE(eventually(abandoned.ended));
    EXPECT_FALSE(abandoned.gotLease);
    ASSERT_TRUE(eventually(behind.ended));
    EXPECT_TRUE(behind.gotLease);
    // 70 held and 20 behind; the abandoned 80 were never counted.
    EXPECT_EQ(budget.inFlight(), 90);
}
