/*
 * Runs a group of coroutine children under a concurrency limit and checks start order, delivery
 * order, cancellation and failure. Gates makes children that park on a promise until open()
 * resolves it, and notes what they saw. consume() pulls outcomes with next() until it gets an
 * empty one, storing them in a Consumer that the test watches. A child must have started before
 * its gate can be opened.
 */
#include "platform/async/BoundedTaskGroup.h"

#include <gtest/gtest.h>

#include <QCoroFuture>
#include <QPromise>
#include <QTest>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Group = BoundedTaskGroup<int>;

// Children that wait for the test to open their gate, so the test decides the finishing
// order; records which children started and which saw their token cancelled.
struct Gates {
    std::map<int, std::shared_ptr<QPromise<int>>> promises;
    std::vector<int> started;
    std::vector<int> cancelledSeen;
    int running = 0;
    int most = 0;

    Group::Child child(int name)
    {
        // Nothing runs until the group calls this. The body reads this and name from the closure
        // even after the co_await, so both the closure and Gates must outlive the child.
        return [this, name](CancellationToken cancellation) -> QCoro::Task<int> {
            started.push_back(name);
            most = std::max(most, ++running);
            auto promise = std::make_shared<QPromise<int>>();
            promise->start();
            promises[name] = promise;
            QFuture<int> gate = promise->future();
            const int value = co_await gate;
            // Counted down before the throw, so a failing child counts as finished too.
            --running;
            // Looked at after the gate opens, so a cancel during the wait is seen.
            if (cancellation.isCancelled())
                cancelledSeen.push_back(name);
            // A negative gate value asks the child to fail.
            if (value < 0)
                throw std::runtime_error("child failed");
            co_return value;
        };
    }
    void open(int name, int value)
    {
        promises.at(name)->addResult(value);
        promises.at(name)->finish();
    }
};

// Collects every outcome, handing control back to the test after each one.
struct Consumer {
    std::vector<Group::Outcome> outcomes;
    bool done = false;
    std::function<void(Group&)> afterEach;
};

// The group is held by reference and must outlive the coroutine; the shared pointer is copied into
// its frame, because callers drop the task and watch done instead.
QCoro::Task<> consume(Group& group, std::shared_ptr<Consumer> consumer)
{
    for (;;) {
        auto waiting = group.next();
        auto outcome = co_await waiting;
        if (!outcome)
            break;
        consumer->outcomes.push_back(*outcome);
        if (consumer->afterEach)
            consumer->afterEach(group);
    }
    consumer->done = true;
}

} // namespace

TEST(BoundedTaskGroup, RunsAtMostTheLimitInOrderAndDeliversInCompletionOrder)
{
    Gates gates;
    Group group(3);
    for (int name = 0; name < 5; ++name)
        group.add(gates.child(name));
    auto consumer = std::make_shared<Consumer>();
    consume(group, consumer);

    // Only the first three start, in the order they were added.
    EXPECT_EQ(gates.started, (std::vector<int>{0, 1, 2}));
    gates.open(2, 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gates.started.size() == 4; }, 5000));
    EXPECT_EQ(gates.started.back(), 3);
    // Opened without returning to the event loop in between, and delivered as 0, 30, 10: the order
    // of opening, not of starting.
    gates.open(0, 0);
    gates.open(3, 30);
    gates.open(1, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gates.started.size() == 5; }, 5000));
    gates.open(4, 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return consumer->done; }, 5000));

    std::vector<int> values;
    for (const auto& outcome : consumer->outcomes)
        values.push_back(*outcome.value);
    EXPECT_EQ(values, (std::vector<int>{20, 0, 30, 10, 40}));
    EXPECT_EQ(gates.most, 3);
}

TEST(BoundedTaskGroup, CancelStartsNoMoreAndDrainsTheRunningChildren)
{
    Gates gates;
    Group group(2);
    for (int name = 0; name < 6; ++name)
        group.add(gates.child(name));
    auto consumer = std::make_shared<Consumer>();
    // Cancelling as soon as the first outcome arrives keeps the freed slot from going to child 2.
    consumer->afterEach = [](Group& g) { g.cancel(); };
    consume(group, consumer);

    gates.open(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return consumer->outcomes.size() == 1; }, 5000));
    EXPECT_TRUE(group.isCancelled());
    // The second child was already running: it is still delivered, and it saw the cancel.
    gates.open(1, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return consumer->done; }, 5000));
    EXPECT_EQ(gates.started, (std::vector<int>{0, 1}));
    EXPECT_EQ(consumer->outcomes.size(), 2u);
    // Child 0 is absent because it ended before the cancel.
    EXPECT_EQ(gates.cancelledSeen, (std::vector<int>{1}));
}

TEST(BoundedTaskGroup, AThrowingChildIsAnErrorOutcomeAndAnEmptyGroupEndsAtOnce)
{
    Gates gates;
    Group group(3);
    group.add(gates.child(0));
    group.add(gates.child(1));
    auto consumer = std::make_shared<Consumer>();
    consume(group, consumer);
    gates.open(0, -1);
    gates.open(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return consumer->done; }, 5000));
    ASSERT_EQ(consumer->outcomes.size(), 2u);
    EXPECT_FALSE(consumer->outcomes[0].ok());
    EXPECT_EQ(consumer->outcomes[0].error, QStringLiteral("child failed"));
    EXPECT_EQ(consumer->outcomes[1].value, 1);

    Group empty(3);
    auto none = std::make_shared<Consumer>();
    consume(empty, none);
    // No event loop has run for this group: next() ends at once within consume().
    EXPECT_TRUE(none->done);
}
