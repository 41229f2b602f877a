/*
 * Pairs an atomic flag, which work can poll, with a mutex-guarded list of callbacks that wakes
 * work which is waiting. subscribe() files a callback under a fresh id, and cancel() sets the flag
 * before draining the list. A Subscription keeps that id and uses it to take its entry out again.
 */
#include "platform/async/CancellationToken.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

struct CancellationTokenState {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    quint64 nextId = 1;
    std::vector<std::pair<quint64, std::function<void()>>> callbacks;

    void unsubscribe(quint64 id)
    {
        std::lock_guard lock(mutex);
        std::erase_if(callbacks, [id](const auto& entry) { return entry.first == id; });
    }
};

CancellationToken::CancellationToken() : m_state(std::make_shared<CancellationTokenState>()) {}

void CancellationToken::cancel()
{
    if (m_state->cancelled.exchange(true))
        return;
    // One callback at a time, taken under the lock: a callback may end other subscriptions
    // (resuming a waiter can destroy one), and those must then not run.
    for (;;) {
        std::function<void()> callback;
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->callbacks.empty())
                return;
            callback = std::move(m_state->callbacks.front().second);
            m_state->callbacks.erase(m_state->callbacks.begin());
        }
        // Runs with the lock released, so the callback may itself subscribe or unsubscribe on this
        // token without deadlock.
        callback();
    }
}

bool CancellationToken::isCancelled() const
{
    return m_state->cancelled.load();
}

CancellationToken::Subscription CancellationToken::subscribe(std::function<void()> onCancel) const
{
    {
        std::lock_guard lock(m_state->mutex);
        // cancel() sets the flag before it takes the lock, so a callback added here while the flag
        // still reads false is sure to be found by the draining loop.
        if (!m_state->cancelled.load()) {
            const quint64 id = m_state->nextId++;
            m_state->callbacks.emplace_back(id, std::move(onCancel));
            return Subscription(m_state, id);
        }
    }
    onCancel();
    return {};
}

CancellationToken::Subscription::Subscription(std::weak_ptr<CancellationTokenState> state, quint64 id)
    : m_state(std::move(state)), m_id(id)
{
}

CancellationToken::Subscription::Subscription(Subscription&& other) noexcept
    : m_state(std::move(other.m_state)), m_id(std::exchange(other.m_id, 0))
{
}

CancellationToken::Subscription& CancellationToken::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        reset();
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

CancellationToken::Subscription::~Subscription()
{
    reset();
}

void CancellationToken::Subscription::reset()
{
    // The weak reference lets a subscription outlive every token copy. Id 0 marks an empty or
    // moved-from one, as real ids start at 1.
    if (auto state = m_state.lock(); state && m_id != 0)
        state->unsubscribe(m_id);
    m_state.reset();
    m_id = 0;
}
