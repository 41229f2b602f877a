/*
 * Drives CopyConfirmation with a hand-moved clock, so the 1500 ticks a label stays up can be
 * checked to the tick without waiting. Each flash() hands a callback to the scheduler, and
 * advanceTo() runs those that have come due. The tests pin down which timer may clear which label.
 */
#include "viewer/CopyConfirmation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clock the test moves by hand: callbacks run when their time has come, in time order.
struct ManualTimers {
    struct Pending {
        int at;
        std::function<void()> callback;
    };
    int now = 0;
    std::vector<Pending> pending;

    CopyConfirmation::Scheduler scheduler()
    {
        // Stores the absolute due time: a delay of 1500 asked for at 500 is due at 2000. The
        // lambda holds this, so the timers must outlive its use.
        return [this](int delay, std::function<void()> callback) { pending.push_back({now + delay, std::move(callback)}); };
    }
    void advanceTo(int time)
    {
        now = time;
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->at <= now) {
                // Moved out and erased before the call, so a callback has already left pending
                // when it runs.
                auto callback = std::move(it->callback);
                it = pending.erase(it);
                callback();
            } else {
                ++it;
            }
        }
    }
};

} // namespace

TEST(CopyConfirmation, AnotherControlTakesTheConfirmationAndKeepsItForItsOwnTime)
{
    ManualTimers timers;
    int changes = 0;
    CopyConfirmation confirmation(timers.scheduler(), [&] { ++changes; });
    confirmation.flash("name");
    timers.advanceTo(500);
    confirmation.flash("path");
    EXPECT_FALSE(confirmation.shows("name"));
    EXPECT_TRUE(confirmation.shows("path"));
    timers.advanceTo(1500); // the first timer finds another label and leaves it
    EXPECT_TRUE(confirmation.shows("path"));
    timers.advanceTo(1999);
    EXPECT_TRUE(confirmation.shows("path"));
    timers.advanceTo(2000);
    EXPECT_FALSE(confirmation.label().has_value());
    // Two flashes and one clearing; the stale timer at 1500 reports no change.
    EXPECT_EQ(changes, 3);
}

TEST(CopyConfirmation, TheSameControlTwiceIsClearedByTheFirstTimer)
{
    ManualTimers timers;
    CopyConfirmation confirmation(timers.scheduler(), {});
    confirmation.flash("path-icon");
    timers.advanceTo(1000);
    confirmation.flash("path-icon");
    timers.advanceTo(1499);
    EXPECT_TRUE(confirmation.shows("path-icon"));
    timers.advanceTo(1500);
    EXPECT_FALSE(confirmation.label().has_value());
    timers.advanceTo(2500); // the second timer finds nothing to clear
    EXPECT_FALSE(confirmation.label().has_value());
}

TEST(CopyConfirmation, ATimerOutlivingTheConfirmationDoesNothing)
{
    ManualTimers timers;
    {
        CopyConfirmation confirmation(timers.scheduler(), {});
        // Due at 1500, after the block has destroyed the confirmation; the empty list below shows
        // that the callback did run.
        confirmation.flash("name");
    }
    timers.advanceTo(2000);
    EXPECT_TRUE(timers.pending.empty());
}
