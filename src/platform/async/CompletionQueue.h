#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

#include <QCoroTask>

#include <coroutine>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

// Results of work running elsewhere, handed to one coroutine consumer on the GUI thread in
// the order the work finished. `running` counts work whose result is still to come. Once
// closed (its owner is gone) results are dropped and a waiting consumer is told there is
// nothing more, so its coroutine frame ends instead of staying suspended for ever.
template <typename T>
class CompletionQueue {
public:
    int running = 0;
    bool closed = false;

    // Called from the owner's destructor. The waiting consumer resumes later, from the event
    // loop, so none of its code runs inside that destructor.
    void close(std::shared_ptr<CompletionQueue> self)
    {
        closed = true;
        if (!m_waiting)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self)] {
                if (auto handle = std::exchange(self->m_waiting, nullptr))
                    handle.resume();
            },
            Qt::QueuedConnection);
    }

    std::size_t readyCount() const { return m_ready.size(); }

    // One running piece of work has finished with this result.
    void deliver(T item)
    {
        --running;
        if (closed)
            return;
        m_ready.push_back(std::move(item));
        if (auto handle = std::exchange(m_waiting, nullptr))
            handle.resume();
    }

    // The next result, waiting while work still runs; nothing once everything is delivered.
    // The caller keeps the queue alive until this resolves.
    QCoro::Task<std::optional<T>> take()
    {
        Q_ASSERT(!m_waiting); // one consumer at a time
        if (m_ready.empty() && running > 0)
            co_await Awaiter{this};
        if (m_ready.empty())
            co_return std::nullopt;
        T item = std::move(m_ready.front());
        m_ready.pop_front();
        co_return std::optional<T>(std::move(item));
    }

private:
    // Holds a plain pointer: the awaiting frame keeps the queue alive, and GCC 12 mishandles
    // awaiter temporaries that own resources.
    struct Awaiter {
        CompletionQueue* queue;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { queue->m_waiting = handle; }
        void await_resume() const noexcept {}
    };

    std::deque<T> m_ready;
    std::coroutine_handle<> m_waiting;
};
