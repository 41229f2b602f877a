/*
 * Checks that NetworkPool lends each network to one caller at a time and calls its load function
 * only when no idle one is left. A lease from acquire gives its network back when it goes out of
 * scope, so the blocks and lambdas here decide how many are lent at once. The load functions
 * capture counters and flags by reference, which are therefore declared before the pool.
 */
#include "platform/face/NetworkPool.h"

#include <gtest/gtest.h>

#include <QtConcurrent>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Counts how many callers use it at once, which must never exceed one.
struct FakeNetwork {
    std::atomic<int> users{0};
    int id = 0;
};

} // namespace

TEST(NetworkPool, ReusesIdleNetworksAndLoadsOnlyWhenAllAreBusy)
{
    int loaded = 0;
    NetworkPool<FakeNetwork> pool([&] {
        auto n = std::make_unique<FakeNetwork>();
        n->id = ++loaded;
        return n;
    });
    {
        // Both leases are held together, which forces a second load; the end of the block returns
        // both.
        auto first = pool.acquire();
        auto second = pool.acquire();
        EXPECT_NE(first->id, second->id);
    }
    EXPECT_EQ(loaded, 2);
    auto again = pool.acquire();
    EXPECT_EQ(loaded, 2);
}

TEST(NetworkPool, ConcurrentCallersNeverShareANetwork)
{
    std::atomic<int> loaded{0};
    NetworkPool<FakeNetwork> pool([&] {
        ++loaded;
        return std::make_unique<FakeNetwork>();
    });
    std::atomic<int> overlaps{0};
    QThreadPool threads;
    threads.setMaxThreadCount(4);
    QList<int> work(400);
    QtConcurrent::blockingMap(&threads, work, [&](int&) {
        auto lease = pool.acquire();
        // fetch_add gives the count before the addition, so anything but 0 means another caller
        // holds this network now.
        if (lease->users.fetch_add(1) != 0)
            ++overlaps;
        // Invites other threads to run while the lease is held, which makes wrong sharing likelier
        // to show.
        std::this_thread::yield();
        // Must precede the lease's release at the end of the lambda, or the next holder could see
        // a stale count.
        lease->users.fetch_sub(1);
    });
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_GE(loaded.load(), 1);
    // Four threads hold at most four leases, so a fifth load would mean an idle network was passed
    // over.
    EXPECT_LE(loaded.load(), 4);
}

TEST(NetworkPool, AFailedLoadIsThrownAndLeavesThePoolUsable)
{
    bool fail = true;
    NetworkPool<FakeNetwork> pool([&]() -> std::unique_ptr<FakeNetwork> {
        if (fail)
            throw std::runtime_error("missing");
        return std::make_unique<FakeNetwork>();
    });
    EXPECT_THROW(pool.acquire(), std::runtime_error);
    pool.add(std::make_unique<FakeNetwork>());
    // Loading still fails here, so this lease can only be the added network. It is returned at the
    // end of the statement.
    EXPECT_NO_THROW(pool.acquire());
    fail = false;
    auto a = pool.acquire();
    // The added network is lent to a, so this one has to be loaded.
    auto b = pool.acquire();
    EXPECT_NE(&*a, &*b);
}

TEST(NetworkPool, LanesLoadUpToTheirNumberSideBySideAndNoMore)
{
    std::atomic<int> loaded{0};
    NetworkPool<FakeNetwork> pool([&] {
        ++loaded;
        return std::make_unique<FakeNetwork>();
    });
    QThreadPool threads;
    threads.setMaxThreadCount(6);
    QList<int> callers(6);
    // Loads still under way must count towards the 3, or callers arriving together would all find
    // room.
    QtConcurrent::blockingMap(&threads, callers, [&](int&) { pool.loadOneUpTo(3); });
    EXPECT_EQ(loaded.load(), 3);
    {
        // Three callers at once find a network each without loading.
        auto a = pool.acquire();
        auto b = pool.acquire();
        auto c = pool.acquire();
        EXPECT_EQ(loaded.load(), 3);
        pool.loadOneUpTo(3); // all three lent: they still count
        EXPECT_EQ(loaded.load(), 3);
    }
    // A failed load leaves room for another.
    NetworkPool<FakeNetwork> failing([&]() -> std::unique_ptr<FakeNetwork> { throw std::runtime_error("missing"); });
    EXPECT_THROW(failing.loadOneUpTo(1), std::runtime_error);
    // Had the first failure kept its place, the limit of 1 would be reached and this call would
    // return without throwing.
    EXPECT_THROW(failing.loadOneUpTo(1), std::runtime_error);
}
