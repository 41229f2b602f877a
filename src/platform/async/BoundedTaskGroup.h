#pragma once

#include "platform/async/CancellationToken.h"
#include "platform/async/CompletionQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Runs coroutine children on the GUI thread, at most `limit` at once, started in the order
// they were added, and hands their results back one at a time in completion order. Unlike
// BoundedRunner the children are coroutines, not blocking jobs: their parallelism comes from
// what they await. A replacement child starts only when the caller asks for the next result,
// so one result is fully handled before the next child begins.
//
// cancel() starts no more children and cancels the token every child was given; children
// already running finish and are still delivered, so the caller drains them with next().
// A child that throws yields an error, never an exception in the caller. Destroying the
// group drops results still in flight; a coroutine still awaiting next() gets
// nothing, from the event loop.
template <typename R>
class BoundedTaskGroup {
public:
    struct Outcome {
        std::optional<R> value; // empty when the child threw
        QString error;          // what the child threw

        bool ok() const { return value.has_value(); }
    };
    using Child = std::function<QCoro::Task<R>(CancellationToken cancellation)>;

    explicit BoundedTaskGroup(int limit) : m_state(std::make_shared<State>())
    {
        Q_ASSERT(limit > 0);
        m_state->limit = limit;
    }
    ~BoundedTaskGroup()
    {
        m_state->pending.clear();
        m_state->close(m_state);
    }
    BoundedTaskGroup(const BoundedTaskGroup&) = delete;
    BoundedTaskGroup& operator=(const BoundedTaskGroup&) = delete;

    void add(Child child) { m_state->pending.push_back(std::move(child)); }

    // Drops the children not yet started and asks the running ones to stop early.
    void cancel()
    {
        m_state->pending.clear();
        m_state->cancellation.cancel();
    }
    bool isCancelled() const { return m_state->cancellation.isCancelled(); }

    // The next finished child, or nothing once every started child has been delivered.
    QCoro::Task<std::optional<Outcome>> next()
    {
        auto state = m_state;
        state->fill();
        auto taking = state->take();
        co_return co_await taking;
    }

    int running() const { return m_state->running; }

private:
    struct State : CompletionQueue<Outcome>, std::enable_shared_from_this<State> {
        int limit = 1;
        CancellationToken cancellation;
        std::deque<Child> pending;

        void fill()
        {
            while (!this->closed && this->running + int(this->readyCount()) < limit && !pending.empty()) {
                Child child = std::move(pending.front());
                pending.pop_front();
                ++this->running;
                drive(this->shared_from_this(), std::move(child));
            }
        }

        // Runs one child to its end; detached, it keeps the state alive while it runs.
        static QCoro::Task<> drive(std::shared_ptr<State> self, Child child)
        {
            Outcome outcome;
            try {
                QCoro::Task<R> task = child(self->cancellation);
                outcome.value.emplace(co_await task);
            } catch (const std::exception& e) {
                outcome.error = QString::fromUtf8(e.what());
            } catch (...) {
                outcome.error = QStringLiteral("unknown exception");
            }
            // Delivered from the event loop, so a consumer is never resumed inside a child's
            // frame, which may start the next child.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, outcome = std::move(outcome)]() mutable { self->deliver(std::move(outcome)); },
                Qt::QueuedConnection);
        }
    };

    std::shared_ptr<State> m_state;
};
