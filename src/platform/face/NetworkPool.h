#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Networks for callers that run at once: a cv::dnn::Net must not be used by two threads,
// so each caller borrows one for the length of its work and a new one is loaded only
// when every loaded network is busy. The pool never holds more networks than the most
// calls that ever ran at the same time.
template <typename Network>
class NetworkPool {
public:
    class Lease {
    public:
        Lease(NetworkPool& pool, std::unique_ptr<Network> network) : m_pool(&pool), m_network(std::move(network)) {}
        Lease(Lease&& other) noexcept = default;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease()
        {
            if (m_network)
                m_pool->giveBack(std::move(m_network));
        }
        Network& operator*() const { return *m_network; }
        Network* operator->() const { return m_network.get(); }

    private:
        NetworkPool* m_pool;
        std::unique_ptr<Network> m_network;
    };

    explicit NetworkPool(std::function<std::unique_ptr<Network>()> load) : m_load(std::move(load)) {}

    // Keeps an already loaded network for the next caller.
    void add(std::unique_ptr<Network> network)
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_loaded;
        }
        giveBack(std::move(network));
    }

    // Throws whatever loading throws when a new network is needed.
    Lease acquire()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                auto network = std::move(m_idle.back());
                m_idle.pop_back();
                return Lease(*this, std::move(network));
            }
            ++m_loaded;
        }
        return Lease(*this, loadCounted());
    }

    // Loads one more network unless `count` are loaded or loading already, and keeps it
    // idle: callers on several threads load side by side, up to `count` in all. For work
    // that must not stop to load a network once it has begun. Throws as acquire() does.
    void loadOneUpTo(int count)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_loaded >= count)
                return;
            ++m_loaded;
        }
        giveBack(loadCounted());
    }

private:
    // A load already counted in m_loaded, which it leaves when it throws.
    std::unique_ptr<Network> loadCounted()
    {
        try {
            return m_load();
        } catch (...) {
            std::lock_guard lock(m_mutex);
            --m_loaded;
            throw;
        }
    }

    void giveBack(std::unique_ptr<Network> network)
    {
        std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(network));
    }

    std::function<std::unique_ptr<Network>()> m_load;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Network>> m_idle;
    int m_loaded = 0; // loaded or being loaded, idle or lent
};
