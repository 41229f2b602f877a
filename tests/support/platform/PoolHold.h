#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <memory>
#include <utility>

// Keeps every thread of a pool busy until the test lets go, so a job queued on it waits there:
// a test can see what happens while a worker's job has not run, whatever the machine's speed.
class PoolHold {
public:
    explicit PoolHold(QThreadPool& pool) : m_threads(pool.maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i)
            pool.start([state = m_state] {
                state->started.release();
                state->go.acquire();
            });
    }
    ~PoolHold() { release(); }
    PoolHold(const PoolHold&) = delete;
    PoolHold& operator=(const PoolHold&) = delete;

    // Whether every thread of the pool is held, once the jobs queued before have run.
    bool occupied() { return m_state->started.tryAcquire(m_threads, 30000); }
    void release()
    {
        if (!std::exchange(m_released, true))
            m_state->go.release(m_threads);
    }

private:
    struct State {
        QSemaphore started;
        QSemaphore go;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    int m_threads;
    bool m_released = false;
};
