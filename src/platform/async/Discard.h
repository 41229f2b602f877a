#pragma once

#include <QThreadPool>

#include <functional>
#include <memory>
#include <type_traits>

// Frees something large on a worker thread: a whole library's records or a cache full of
// pictures take long enough to free that the GUI thread should not spend the time.
namespace Discard {

QThreadPool& pool();

template <typename T>
void offGuiThread(T&& value)
{
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    // The job holds the only reference, so the value goes on the worker.
    pool().start(std::function<void()>([held = std::move(held)]() mutable { held.reset(); }));
}

} // namespace Discard
