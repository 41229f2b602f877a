#include "platform/async/AsyncSemaphore.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <list>

namespace {

enum class WaitOutcome { Waiting, Granted, Cancelled };

struct Waiter {
    std::coroutine_handle<> handle;
    WaitOutcome outcome = WaitOutcome::Waiting;
    bool resumed = false;
};

} // namespace

struct AsyncSemaphoreState {
    int available = 0;
    std::list<std::shared_ptr<Waiter>> queue;   // oldest first; non-empty only while available is 0

    void release()
    {
        if (queue.empty()) {
            ++available;
            return;
        }
        auto next = queue.front();
        queue.pop_front();
        next->outcome = WaitOutcome::Granted;
        resumeLater(next);
    }

    void cancel(const std::shared_ptr<Waiter>& waiter)
    {
        if (waiter->outcome != WaitOutcome::Waiting)
            return;   // the slot reached it first; the caller checks its token itself
        queue.remove(waiter);
        waiter->outcome = WaitOutcome::Cancelled;
        resumeLater(waiter);
    }

    // Resuming from the event loop keeps release() free of re-entrancy: the releasing code
    // finishes its own step before the next holder runs.
    static void resumeLater(const std::shared_ptr<Waiter>& waiter)
    {
        Q_ASSERT(QCoreApplication::instance());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = std::weak_ptr<Waiter>(waiter)] {
                auto waiter = weak.lock();
                if (waiter && !waiter->resumed && waiter->handle)
                    waiter->handle.resume();
            },
            Qt::QueuedConnection);
    }
};

namespace {

// Lives in the acquiring coroutine's frame; if that frame is destroyed while queued or after
// the slot was granted but before it resumed, the destructor takes it out of line or passes
// the slot on, so no slot is lost with an abandoned waiter.
class SlotRequest {
public:
    SlotRequest(std::shared_ptr<AsyncSemaphoreState> state, const CancellationToken* token)
        : m_state(std::move(state)), m_waiter(std::make_shared<Waiter>()), m_token(token)
    {
    }
    SlotRequest(const SlotRequest&) = delete;
    SlotRequest& operator=(const SlotRequest&) = delete;

    ~SlotRequest()
    {
        m_subscription.reset();
        if (m_waiter->resumed)
            return;
        if (m_waiter->outcome == WaitOutcome::Waiting)
            m_state->queue.remove(m_waiter);
        else if (m_waiter->outcome == WaitOutcome::Granted)
            m_state->release();
        m_waiter->resumed = true;   // a resume already posted must not touch a dead frame
    }

    bool await_ready()
    {
        if (m_token && m_token->isCancelled()) {
            m_waiter->outcome = WaitOutcome::Cancelled;
            return true;
        }
        if (m_state->available > 0 && m_state->queue.empty()) {
            --m_state->available;
            m_waiter->outcome = WaitOutcome::Granted;
            return true;
        }
        return false;
    }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_waiter->handle = handle;
        m_state->queue.push_back(m_waiter);
        if (m_token) {
            m_subscription = m_token->subscribe(
                [state = std::weak_ptr<AsyncSemaphoreState>(m_state), waiter = std::weak_ptr<Waiter>(m_waiter)] {
                    auto s = state.lock();
                    auto w = waiter.lock();
                    if (s && w)
                        s->cancel(w);
                });
        }
    }

    bool await_resume()
    {
        m_subscription.reset();
        m_waiter->resumed = true;
        return m_waiter->outcome == WaitOutcome::Granted;
    }

    // The coroutine machinery copies awaiters; the copy only points back at the request.
    struct Awaiter {
        SlotRequest* request;
        bool await_ready() { return request->await_ready(); }
        void await_suspend(std::coroutine_handle<> handle) { request->await_suspend(handle); }
        bool await_resume() { return request->await_resume(); }
    };
    Awaiter operator co_await() { return Awaiter{this}; }

private:
    std::shared_ptr<AsyncSemaphoreState> m_state;
    std::shared_ptr<Waiter> m_waiter;
    const CancellationToken* m_token;
    CancellationToken::Subscription m_subscription;
};

} // namespace

AsyncSemaphore::Guard::Guard(std::shared_ptr<AsyncSemaphoreState> state) : m_state(std::move(state)) {}

AsyncSemaphore::Guard::Guard(Guard&& other) noexcept : m_state(std::move(other.m_state)) {}

AsyncSemaphore::Guard& AsyncSemaphore::Guard::operator=(Guard&& other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
    }
    return *this;
}

AsyncSemaphore::Guard::~Guard()
{
    release();
}

void AsyncSemaphore::Guard::release()
{
    if (auto state = std::move(m_state))
        state->release();
}

AsyncSemaphore::AsyncSemaphore(int slotCount) : m_state(std::make_shared<AsyncSemaphoreState>())
{
    Q_ASSERT(slotCount > 0);
    m_state->available = slotCount;
}

// Guards and queued waiters share the state, so they stay valid after the semaphore is gone.
AsyncSemaphore::~AsyncSemaphore() = default;

QCoro::Task<AsyncSemaphore::Guard> AsyncSemaphore::acquire()
{
    auto state = m_state;
    SlotRequest request(state, nullptr);
    if (!co_await request)
        co_return Guard();
    co_return Guard(std::move(state));
}

QCoro::Task<AsyncSemaphore::Guard> AsyncSemaphore::acquire(CancellationToken token)
{
    auto state = m_state;
    SlotRequest request(state, &token);
    if (!co_await request)
        co_return Guard();
    co_return Guard(std::move(state));
}

AsyncSemaphore::Guard AsyncSemaphore::tryAcquire()
{
    if (m_state->available > 0 && m_state->queue.empty()) {
        --m_state->available;
        return Guard(m_state);
    }
    return Guard();
}

int AsyncSemaphore::available() const
{
    return m_state->available;
}

int AsyncSemaphore::waiting() const
{
    return static_cast<int>(m_state->queue.size());
}
