#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

struct CancellationTokenState;

// A cooperative stop request shared between the code that starts work and the work itself.
// QCoro tasks cannot be cancelled, so long-running or waiting work takes a token and checks
// it (or subscribes to it) instead. Copies share one state; a default-made token is live.
//
// cancel() and the callbacks run on the thread that cancels (the GUI thread in this
// application); isCancelled() may be read from any thread, so pool jobs can poll it.
class CancellationToken {
public:
    CancellationToken();

    // Idempotent. Runs every subscribed callback once, in subscription order.
    void cancel();
    bool isCancelled() const;

    // Unsubscribes when destroyed, so a callback never outlives what it captured.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription();
        void reset();

    private:
        friend class CancellationToken;
        Subscription(std::weak_ptr<CancellationTokenState> state, quint64 id);
        std::weak_ptr<CancellationTokenState> m_state;
        quint64 m_id = 0;
    };

    // Calls `onCancel` when the token is cancelled; at once when it already is.
    [[nodiscard]] Subscription subscribe(std::function<void()> onCancel) const;

private:
    std::shared_ptr<CancellationTokenState> m_state;
};
