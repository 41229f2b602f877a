#pragma once

#include "BenchTiming.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Measures how late the GUI thread's event loop comes back: a precise timer asks to run every
// few milliseconds, and each time it runs, the time past its due moment is a stall. Whatever
// holds the loop (a long slot, a paint, a synchronous wait) shows as one long stall.
class StallWatchdog : public QObject {
public:
    static constexpr int tickMs = 4;

    struct Phase {
        std::string name;
        double longestStallMs = 0;
        double p99StallMs = 0;
        double seconds = 0;
    };

    StallWatchdog()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tickMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    void begin(std::string name)
    {
        m_name = std::move(name);
        m_stalls.clear();
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }

    // Ends the phase, counting the time since the last tick too, and prints its JSON line.
    Phase end()
    {
        tick();
        m_timer.stop();
        Phase phase{m_name, percentile(m_stalls, 1.0), percentile(m_stalls, 0.99), double(m_clock.nsecsElapsed()) / 1e9};
        std::printf("{\"phase\":\"%s\",\"longest_stall_ms\":%.1f,\"p99_stall_ms\":%.1f,\"seconds\":%.2f}\n",
                    phase.name.c_str(), phase.longestStallMs, phase.p99StallMs, phase.seconds);
        std::fflush(stdout);
        return phase;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_stalls.push_back(std::max(0.0, double(now - m_last) / 1e6 - tickMs));
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::string m_name;
    std::vector<double> m_stalls;
};
