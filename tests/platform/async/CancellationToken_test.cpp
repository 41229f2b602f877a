/*
 * Checks that cancelling one token reaches its copies and fires each live subscription once, in
 * order of subscribing. A subscription lasts as long as the object subscribe() returns, so tests
 * keep or drop that object to control it.
 */
#include "platform/async/CancellationToken.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

TEST(CancellationToken, CopiesShareOneStateAndCallbacksRunOnce)
{
    CancellationToken token;
    const CancellationToken copy = token;
    std::vector<int> calls;
    auto first = copy.subscribe([&] { calls.push_back(1); });
    auto second = copy.subscribe([&] { calls.push_back(2); });
    EXPECT_FALSE(copy.isCancelled());
    token.cancel();
    token.cancel();
    EXPECT_TRUE(copy.isCancelled());
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    // Subscribing late runs the callback at once.
    auto late = copy.subscribe([&] { calls.push_back(3); });
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

TEST(CancellationToken, EndedSubscriptionsAreNotCalled)
{
    CancellationToken token;
    std::vector<int> calls;
    // Optional so that the first callback can end this subscription while cancel() is still
    // running; 2 must then be missing from calls.
    std::optional<CancellationToken::Subscription> second;
    auto first = token.subscribe([&] {
        calls.push_back(1);
        second.reset();   // e.g. a resumed waiter that tears down another one
    });
    second = token.subscribe([&] { calls.push_back(2); });
    {
        auto dropped = token.subscribe([&] { calls.push_back(3); });
    }
    token.cancel();
    EXPECT_EQ(calls, std::vector<int>{1});
}
