#pragma once

#include "platform/async/CompletionQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QThreadPool>

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Runs blocking jobs on a thread pool, at most `limit` at once, started in the order they
// were added, and hands their results to the GUI thread one at a time in completion order.
// A replacement job starts only when the caller asks for the next result, so a result is
// fully applied before the next job begins. A job that throws yields an error, never an
// exception in the caller. Use from the GUI thread; destroying the runner drops unstarted
// jobs and the results still in flight, and a coroutine still awaiting next() gets
// nothing, from the event loop.
template<typename R>
class BoundedRunner {
public:
    struct Outcome {
        std::size_t index = 0;     // position of the job in the order it was added
        std::optional<R> value;    // empty when the job threw
        QString error;             // what the job threw

        bool ok() const { return value.has_value(); }
    };
    using Job = std::function<R()>;

    BoundedRunner(QThreadPool* pool, int limit) : m_state(std::make_shared<State>())
    {
        Q_ASSERT(pool && limit > 0);
        m_state->pool = pool;
        m_state->limit = limit;
    }
    ~BoundedRunner()
    {
        m_state->pending.clear();
        m_state->close(m_state);
    }
    BoundedRunner(const BoundedRunner&) = delete;
    BoundedRunner& operator=(const BoundedRunner&) = delete;

    void add(Job job) { m_state->pending.push_back(std::move(job)); }

    // The next finished job, or nothing once every added job has been delivered.
    QCoro::Task<std::optional<Outcome>> next()
    {
        auto state = m_state;
        state->fill();
        auto taking = state->take();
        co_return co_await taking;
    }

    // Delivers every result to `onResult` as it comes; resolves when all jobs are done.
    QCoro::Task<void> runAll(std::function<void(Outcome&)> onResult)
    {
        for (;;) {
            auto outcome = co_await next();
            if (!outcome)
                co_return;
            onResult(*outcome);
        }
    }

    int running() const { return m_state->running; }

private:
    struct State : CompletionQueue<Outcome>, std::enable_shared_from_this<State> {
        QThreadPool* pool = nullptr;
        int limit = 1;
        std::size_t started = 0;
        std::deque<Job> pending;

        void fill()
        {
            while (!this->closed && this->running + static_cast<int>(this->readyCount()) < limit && !pending.empty()) {
                start(std::move(pending.front()), started++);
                pending.pop_front();
            }
        }

        void start(Job job, std::size_t index)
        {
            ++this->running;
            pool->start([self = this->shared_from_this(), job = std::move(job), index]() mutable {
                Outcome outcome;
                outcome.index = index;
                try {
                    outcome.value.emplace(job());
                } catch (const std::exception& e) {
                    outcome.error = QString::fromUtf8(e.what());
                } catch (...) {
                    outcome.error = QStringLiteral("unknown exception");
                }
                job = nullptr;   // captured state is released here, not on the GUI thread later
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, outcome = std::move(outcome)]() mutable { self->deliver(std::move(outcome)); },
                    Qt::QueuedConnection);
            });
        }
    };

    std::shared_ptr<State> m_state;
};
