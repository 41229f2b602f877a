#pragma once

#include "platform/core/Date.h"

// The engine's source of the current time, so checkpoints and durations can be tested
// without waiting.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override { return Date::now(); }
};
