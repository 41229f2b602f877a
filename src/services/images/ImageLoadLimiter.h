#pragma once

#include "platform/async/AsyncSemaphore.h"

#include <QCoroTask>

// At most six image loads at once across the whole application, served strictly in the order
// they asked. A slot is a guard: it goes back when the guard is dropped, on every path.
// GUI thread only.
class ImageLoadLimiter {
public:
    static constexpr int defaultSlots = 6;

    // The process-wide limiter.
    static ImageLoadLimiter& shared();

    explicit ImageLoadLimiter(int slotCount) : m_slots(slotCount) {}

    // Resolves once the caller holds a slot.
    QCoro::Task<AsyncSemaphore::Guard> acquire() { return m_slots.acquire(); }

    int available() const { return m_slots.available(); }
    int waiting() const { return m_slots.waiting(); }

private:
    AsyncSemaphore m_slots;
};
