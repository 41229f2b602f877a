#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <optional>

// Runs the event loop until a coroutine finishes or the time-out passes; nothing when it
// did not finish. The state is shared so a late finish after a time-out touches no dead stack.
namespace awaittask_detail {

template <typename T>
struct State {
    std::optional<T> result;
    QEventLoop loop;
};

template <typename T>
QCoro::Task<> finishInto(QCoro::Task<T> task, std::shared_ptr<State<T>> state)
{
    state->result.emplace(co_await std::move(task));
    state->loop.quit();
}

struct Done {};

inline QCoro::Task<Done> asValue(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return Done{};
}

}  // namespace awaittask_detail

template <typename T>
std::optional<T> awaitTask(QCoro::Task<T> task, int timeoutMs = 10000)
{
    auto state = std::make_shared<awaittask_detail::State<T>>();
    awaittask_detail::finishInto(std::move(task), state);
    if (!state->result) {
        QTimer::singleShot(timeoutMs, &state->loop, &QEventLoop::quit);
        state->loop.exec();
    }
    return std::move(state->result);
}

inline bool awaitTask(QCoro::Task<> task, int timeoutMs = 10000)
{
    return awaitTask(awaittask_detail::asValue(std::move(task)), timeoutMs).has_value();
}
