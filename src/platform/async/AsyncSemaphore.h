#pragma once

#include "platform/async/CancellationToken.h"

#include <QCoroTask>

#include <memory>

struct AsyncSemaphoreState;

// N slots handed out strictly first come, first served: a released slot passes straight to
// the oldest waiter, so a newcomer never overtakes anyone already queued. Used from the GUI
// thread only; a waiter is resumed from the event loop, never from inside release().
class AsyncSemaphore {
public:
    // Holds one slot and gives it back when destroyed, so every path out of a scope releases
    // it. An empty guard (false) holds nothing: the wait was cancelled.
    class Guard {
    public:
        Guard() = default;
        Guard(Guard&& other) noexcept;
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

        explicit operator bool() const { return m_state != nullptr; }
        // Gives the slot back early; the guard is empty afterwards.
        void release();

    private:
        friend class AsyncSemaphore;
        explicit Guard(std::shared_ptr<AsyncSemaphoreState> state);
        std::shared_ptr<AsyncSemaphoreState> m_state;
    };

    explicit AsyncSemaphore(int slotCount);
    ~AsyncSemaphore();
    AsyncSemaphore(const AsyncSemaphore&) = delete;
    AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

    // Queues the caller at once (the task starts eagerly), so the order of calls is the order
    // of service. Resolves with a holding guard.
    QCoro::Task<Guard> acquire();
    // As above, but a cancel while waiting takes the caller out of the queue and resolves with
    // an empty guard; its turn passes to the waiters behind it. A token already cancelled
    // resolves empty without taking a slot.
    QCoro::Task<Guard> acquire(CancellationToken token);
    // A holding guard when a slot is free and nobody waits; else an empty one.
    Guard tryAcquire();

    int available() const;
    int waiting() const;

private:
    std::shared_ptr<AsyncSemaphoreState> m_state;
};

// One slot: a critical section that may span co_await points.
class AsyncMutex : public AsyncSemaphore {
public:
    AsyncMutex() : AsyncSemaphore(1) {}
    QCoro::Task<Guard> lock() { return acquire(); }
    QCoro::Task<Guard> lock(CancellationToken token) { return acquire(std::move(token)); }
};
