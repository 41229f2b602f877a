#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

// One dedicated thread that runs jobs strictly in the order they were submitted, whether
// the caller waits (sync) or not (async). A thread pool cannot promise this: a job the
// caller waits for could run beside an earlier background job and land before it.
//
// sync() from a job already running on this worker would wait for itself; it runs the job
// inline instead. Destroying the worker runs every job already submitted, then stops.
class SerialWorker {
public:
    // The name shows in debuggers and process listings (cut to 15 bytes on Linux).
    explicit SerialWorker(std::string name);
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void async(std::function<void()> job);

    // Runs the job on the worker after everything submitted before it and returns its
    // result; an exception thrown by the job is rethrown here.
    template <typename Job>
    std::invoke_result_t<Job> sync(Job&& job)
    {
        using Result = std::invoke_result_t<Job>;
        if (isWorkerThread())
            return job();
        std::packaged_task<Result()> task(std::forward<Job>(job));
        std::future<Result> result = task.get_future();
        enqueue([&task] { task(); });
        return result.get();
    }

    bool isWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void enqueue(std::function<void()> job);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::string m_name;
    std::thread m_thread; // last: starts after the queue exists
};
