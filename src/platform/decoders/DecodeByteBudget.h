#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

// Bounds the pixel memory of file decodes running at once, across the scan and the screens.
// Some formats (HEIC, GIF, TIFF, WebP, BMP among them) can only be decoded at full size and
// scaled afterwards, so a few large decodes at once cost gigabytes whatever size was asked
// for. A decode takes its estimated bytes here before it starts; takers are served strictly
// in arrival order, and one dearer than the whole budget runs alone rather than never. Any
// thread: waiting blocks the calling worker.
class DecodeByteBudget {
public:
    // Two full-size 24-megapixel decodes at four bytes a pixel, or more of smaller ones.
    static constexpr qint64 defaultBudget = qint64(192) * 1024 * 1024;

    // The process-wide budget of the image sources' decodes.
    static DecodeByteBudget& shared();

    explicit DecodeByteBudget(qint64 budget) : m_budget(budget) {}
    DecodeByteBudget(const DecodeByteBudget&) = delete;
    DecodeByteBudget& operator=(const DecodeByteBudget&) = delete;

    // Holds bytes and gives them back when destroyed.
    class Lease {
    public:
        Lease(Lease&& other) noexcept : m_owner(std::exchange(other.m_owner, nullptr)), m_bytes(other.m_bytes) {}
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        ~Lease();

    private:
        friend class DecodeByteBudget;
        Lease(DecodeByteBudget* owner, qint64 bytes) : m_owner(owner), m_bytes(bytes) {}
        DecodeByteBudget* m_owner;
        qint64 m_bytes;
    };

    // Blocks until `bytes` fit. Nothing, and nothing held, once `abandoned` answers true:
    // it is asked on every wake-up, and wakeAll() makes the waiters ask again.
    std::optional<Lease> take(qint64 bytes, const std::function<bool()>& abandoned);
    // Wakes every waiter, for one whose `abandoned` answer changed.
    void wakeAll();

    qint64 inFlight() const;
    int waiting() const;

private:
    void give(qint64 bytes);

    const qint64 m_budget;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<quint64> m_queue; // tickets, oldest first
    quint64 m_nextTicket = 0;
    qint64 m_inFlight = 0;
};
