#include "dashboard/BreathingCircle.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 half = BreathingCircle::halfPeriodMs;

TEST(BreathingCircleTest, SwingsEaseInAndOutFromRestToFullAndBack)
{
    struct Case {
        qint64 ms;
        qreal phase;
    };
    for (const Case& c : {Case{0, 0}, Case{half / 2, 0.5}, Case{half, 1}, Case{half + half / 2, 0.5},
                          Case{2 * half, 0}, Case{7 * half, 1}}) {
        SCOPED_TRACE(c.ms);
        EXPECT_NEAR(BreathingCircle::phaseAt(c.ms), c.phase, 1e-9);
    }
    // Eased: slow at the ends, fastest in the middle.
    EXPECT_LT(BreathingCircle::phaseAt(half / 8), 0.05);
    EXPECT_GT(BreathingCircle::phaseAt(half / 2 + half / 8) - BreathingCircle::phaseAt(half / 2), 0.15);
}

// The circle is repainted only when its step changes: the wake-up it asks for must be the
// very millisecond the step changes, never later (the swing would stutter) and never a
// change skipped; one step at a time, every step of the swing in each half.
TEST(BreathingCircleTest, WakesExactlyWhenTheDrawnStepChanges)
{
    int changes = 0;
    for (qint64 ms = 0; ms < 4 * half; ++ms) {
        const int step = BreathingCircle::stepAt(ms);
        qint64 expected = ms + 1;
        while (BreathingCircle::stepAt(expected) == step)
            ++expected;
        ASSERT_EQ(BreathingCircle::nextStepChangeAfter(ms), expected) << "at " << ms << " ms, step " << step;
        ASSERT_EQ(std::abs(BreathingCircle::stepAt(expected) - step), 1) << "at " << ms << " ms";
        if (BreathingCircle::stepAt(ms + 1) != step)
            ++changes;
    }
    EXPECT_EQ(changes, 4 * BreathingCircle::steps);
}

} // namespace
