#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent>

#include <exception>
#include <utility>
#include <variant>

class QThreadPool;

// The workers of the services' asynchronous forms. Not Qt's global pool: Qt scales large
// images with that one, and a face search would hold up the window's paints.
QThreadPool& faceAnalysisPool();

// Runs `work` on the pool and gives back its result, or throws what it threw.
template <typename Work>
auto onFaceAnalysisPool(Work work) -> QCoro::Task<decltype(work())>
{
    using Result = decltype(work());
    using Outcome = std::variant<Result, std::exception_ptr>;
    // Started in its own statement: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<Outcome> future = QtConcurrent::run(&faceAnalysisPool(), [work = std::move(work)]() -> Outcome {
        try {
            return work();
        } catch (...) {
            return std::current_exception();
        }
    });
    Outcome outcome = co_await future;
    if (auto* error = std::get_if<std::exception_ptr>(&outcome))
        std::rethrow_exception(*error);
    co_return std::get<Result>(std::move(outcome));
}
