#include "platform/async/SerialWorker.h"

#include <QtGlobal>

#include <exception>

#include <pthread.h>

SerialWorker::SerialWorker(std::string name) : m_name(std::move(name)), m_thread([this] { run(); }) {}

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SerialWorker::async(std::function<void()> job)
{
    enqueue(std::move(job));
}

void SerialWorker::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SerialWorker::run()
{
    ::pthread_setname_np(::pthread_self(), m_name.substr(0, 15).c_str());
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and everything submitted has run
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // A background job has no one to report to; an escaping exception would end the
        // process, so it is logged and the queue goes on.
        try {
            job();
        } catch (const std::exception& error) {
            qCritical("Serial worker %s: a job failed: %s", m_name.c_str(), error.what());
        } catch (...) {
            qCritical("Serial worker %s: a job failed", m_name.c_str());
        }
    }
}
