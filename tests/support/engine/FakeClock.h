#pragma once

#include "engine/Clock.h"

// A clock that stands still until a test moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(Date start = Date{800000000}) : m_now(start) {}
    Date now() const override { return m_now; }
    void advance(double seconds) { m_now.secondsSinceReferenceDate += seconds; }

private:
    Date m_now;
};
