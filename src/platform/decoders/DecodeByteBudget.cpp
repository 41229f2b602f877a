#include "platform/decoders/DecodeByteBudget.h"

#include <algorithm>

DecodeByteBudget& DecodeByteBudget::shared()
{
    // Never destroyed: decodes still running while the process exits give their bytes back
    // after every static has gone.
    static auto* budget = new DecodeByteBudget(defaultBudget);
    return *budget;
}

DecodeByteBudget::Lease::~Lease()
{
    if (m_owner)
        m_owner->give(m_bytes);
}

std::optional<DecodeByteBudget::Lease> DecodeByteBudget::take(qint64 bytes, const std::function<bool()>& abandoned)
{
    bytes = std::max<qint64>(bytes, 0);
    std::unique_lock lock(m_mutex);
    const quint64 ticket = m_nextTicket++;
    m_queue.push_back(ticket);
    bool gaveUp = false;
    m_changed.wait(lock, [&] {
        if (abandoned()) {
            gaveUp = true;
            return true;
        }
        return m_queue.front() == ticket && (m_inFlight == 0 || m_inFlight + bytes <= m_budget);
    });
    m_queue.erase(std::find(m_queue.begin(), m_queue.end(), ticket));
    if (!gaveUp)
        m_inFlight += bytes;
    lock.unlock();
    // The next in line may fit too, or may have been waiting behind the one that gave up.
    m_changed.notify_all();
    if (gaveUp)
        return std::nullopt;
    return Lease(this, bytes);
}

void DecodeByteBudget::give(qint64 bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_inFlight -= bytes;
    }
    m_changed.notify_all();
}

void DecodeByteBudget::wakeAll()
{
    // Taking the lock orders this wake-up after a waiter's check, so none is missed.
    { std::lock_guard lock(m_mutex); }
    m_changed.notify_all();
}

qint64 DecodeByteBudget::inFlight() const
{
    std::lock_guard lock(m_mutex);
    return m_inFlight;
}

int DecodeByteBudget::waiting() const
{
    std::lock_guard lock(m_mutex);
    return int(m_queue.size());
}
