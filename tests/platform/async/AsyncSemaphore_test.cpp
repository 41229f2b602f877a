/*
 * Pins down how a coroutine semaphore hands its slots around: in arrival order, past waiters that
 * were cancelled or dropped, and back to the count when a guard goes away. The helper coroutines
 * start running inside the call that creates them, so by the time it returns they hold a slot, are
 * queued or have given up. They record what happened in vectors owned by the test. A hand-over may
 * need the event loop, so tests call settle() after a release before they look at the result.
 */
#include "platform/async/AsyncSemaphore.h"
#include "platform/TestGate.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QObject>
#include <QPointer>
#include <QTest>

#include <stdexcept>
#include <vector>

namespace {

using Guard = AsyncSemaphore::Guard;

// Runs the event loop until done() holds, for up to five seconds; false means it timed out.
bool settle(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 5000);
}

// Takes a slot, notes the order in which slots arrive, and keeps the guard for the test.
QCoro::Task<void> takeSlot(AsyncSemaphore& semaphore, int id, std::vector<int>& order, std::vector<Guard>& held)
{
    Guard guard = co_await semaphore.acquire();
    order.push_back(id);
    // Moving the guard out of the frame keeps the slot taken after the coroutine ends, until the
    // test releases or clears it.
    held.push_back(std::move(guard));
}

QCoro::Task<void> takeSlotOrGiveUp(AsyncSemaphore& semaphore, CancellationToken token, int id,
                                   std::vector<int>& order, std::vector<int>& gaveUp, std::vector<Guard>& held)
{
    Guard guard = co_await semaphore.acquire(token);
    // An empty guard is how acquire() reports cancellation; no slot is held then.
    if (!guard) {
        gaveUp.push_back(id);
        co_return;
    }
    order.push_back(id);
    held.push_back(std::move(guard));
}

} // namespace

TEST(AsyncSemaphore, ServesWaitersStrictlyInArrivalOrder)
{
    AsyncSemaphore semaphore(2);
    std::vector<int> order;
    std::vector<Guard> held;
    std::vector<QCoro::Task<void>> tasks;
    for (int id = 0; id < 7; ++id)
        tasks.push_back(takeSlot(semaphore, id, order, held));

    // The first two run at once; the others queue.
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    EXPECT_EQ(semaphore.waiting(), 5);

    // A released slot goes to the oldest waiter: a newcomer cannot take it meanwhile.
    held.front().release();
    EXPECT_FALSE(semaphore.tryAcquire());
    EXPECT_EQ(semaphore.available(), 0);
    tasks.push_back(takeSlot(semaphore, 7, order, held));
    ASSERT_TRUE(settle([&] { return order.size() == 3; }));
    EXPECT_EQ(order.back(), 2);

    // Indexed because held grows while the loop runs: each release admits one waiter, whose guard
    // is appended. Releases 1 to 5 bring in ids 3 to 7, and the loop stops with two guards still
    // live, which clear() then gives back.
    for (std::size_t i = 1; i < held.size() && order.size() < 8; ++i) {
        const std::size_t before = order.size();
        held[i].release();
        ASSERT_TRUE(settle([&] { return order.size() == before + 1; }));
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    held.clear();
    EXPECT_EQ(semaphore.available(), 2);
    EXPECT_EQ(semaphore.waiting(), 0);
}

TEST(AsyncSemaphore, MutexKeepsACriticalSectionWholeAcrossSuspension)
{
    AsyncMutex mutex;
    std::vector<QString> log;
    TestGate gate;
    // The coroutines reach mutex, log and gate through this lambda's captures, so the lambda has
    // to outlive them; name is a by-value parameter and lives in each frame.
    auto section = [&](QString name) -> QCoro::Task<void> {
        auto guard = co_await mutex.lock();
        log.push_back(name + " in");
        co_await qCoro(&gate, &TestGate::opened);
        log.push_back(name + " out");
    };
    auto a = section("a");
    auto b = section("b");
    gate.open();   // only a is inside to see it
    // Three entries mean that a has left and b has entered and now waits at the gate for the
    // second opening.
    ASSERT_TRUE(settle([&] { return log.size() == 3; }));
    gate.open();
    ASSERT_TRUE(settle([&] { return log.size() == 4; }));
    EXPECT_EQ(log, (std::vector<QString>{"a in", "a out", "b in", "b out"}));
    EXPECT_EQ(mutex.available(), 1);
}

TEST(AsyncSemaphore, SlotComesBackOnEveryPathOutOfTheHolder)
{
    AsyncSemaphore semaphore(1);

    // Returning early, throwing, and an owner destroyed while its coroutine waited.
    auto earlyReturn = [&]() -> QCoro::Task<int> {
        auto guard = co_await semaphore.acquire();
        co_return 1;
    };
    auto throwing = [&]() -> QCoro::Task<int> {
        auto guard = co_await semaphore.acquire();
        throw std::runtime_error("load failed");
    };
    auto ownerGone = [&](QObject* owner, bool& touched) -> QCoro::Task<void> {
        // Set before the first suspension, while the owner still exists, so it reads null after
        // the delete.
        QPointer<QObject> alive(owner);
        auto guard = co_await semaphore.acquire();
        if (!alive)
            co_return;
        touched = true;
    };

    Guard blocker = semaphore.tryAcquire();
    ASSERT_TRUE(blocker);
    auto first = earlyReturn();
    auto second = throwing();
    bool touched = false;
    auto* owner = new QObject;
    auto third = ownerGone(owner, touched);
    EXPECT_EQ(semaphore.waiting(), 3);
    delete owner;
    blocker.release();

    // third is last in the queue, so its finishing shows that the two ahead passed the slot on.
    ASSERT_TRUE(settle([&] { return third.isReady(); }));
    EXPECT_TRUE(first.isReady());
    EXPECT_TRUE(second.isReady());
    EXPECT_FALSE(touched);
    EXPECT_EQ(semaphore.available(), 1);
}

TEST(AsyncSemaphore, AbandonedAcquireStillPassesTheSlotOn)
{
    AsyncSemaphore semaphore(1);
    Guard blocker = semaphore.tryAcquire();
    std::vector<int> order;
    std::vector<Guard> held;
    {
        // Nobody will ever await this one: once its turn comes the slot must move on.
        auto abandoned = semaphore.acquire();
    }
    auto later = takeSlot(semaphore, 1, order, held);
    blocker.release();
    ASSERT_TRUE(settle([&] { return order.size() == 1; }));
    held.clear();
    EXPECT_EQ(semaphore.available(), 1);
}

TEST(AsyncSemaphore, CancelledWaiterPassesItsTurnOn)
{
    AsyncSemaphore semaphore(1);
    Guard blocker = semaphore.tryAcquire();
    std::vector<int> order, gaveUp;
    std::vector<Guard> held;
    CancellationToken first, second, third;
    auto a = takeSlotOrGiveUp(semaphore, first, 1, order, gaveUp, held);
    auto b = takeSlotOrGiveUp(semaphore, second, 2, order, gaveUp, held);
    auto c = takeSlotOrGiveUp(semaphore, third, 3, order, gaveUp, held);

    second.cancel();
    ASSERT_TRUE(settle([&] { return gaveUp.size() == 1; }));
    EXPECT_EQ(gaveUp.front(), 2);
    EXPECT_EQ(semaphore.waiting(), 2);

    blocker.release();
    ASSERT_TRUE(settle([&] { return order.size() == 1; }));
    first.cancel();   // too late: the slot already reached it, and it keeps it
    // Frees the slot of 1; it goes to 3, since 2 has left the queue.
    held.clear();
    ASSERT_TRUE(settle([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    held.clear();
    EXPECT_EQ(semaphore.available(), 1);
}

TEST(AsyncSemaphore, AlreadyCancelledTokenTakesNoSlot)
{
    AsyncSemaphore semaphore(1);
    CancellationToken token;
    token.cancel();
    std::vector<int> order, gaveUp;
    std::vector<Guard> held;
    auto task = takeSlotOrGiveUp(semaphore, token, 1, order, gaveUp, held);
    // No settling: the refusal comes within the call itself.
    EXPECT_EQ(gaveUp, std::vector<int>{1});
    EXPECT_EQ(semaphore.available(), 1);
}

TEST(AsyncSemaphore, SemaphoreMayGoBeforeItsGuards)
{
    auto semaphore = std::make_unique<AsyncSemaphore>(1);
    Guard guard = semaphore->tryAcquire();
    auto waiter = semaphore->acquire();
    semaphore.reset();
    // The guard outlives its semaphore while a waiter is still pending; the release has to work
    // and the waiter has to finish.
    guard.release();
    ASSERT_TRUE(settle([&] { return waiter.isReady(); }));
}
