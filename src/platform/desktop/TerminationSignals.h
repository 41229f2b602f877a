#pragma once

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a kill, Ctrl+C, a closed terminal) into a
// signal on the GUI thread, so the application quits through its normal path and the
// queued saves land. The handler only writes the signal's number into a socket pair, the
// one thing safe to do there; a notifier reads it on the event loop. One instance at a
// time; the previous handlers come back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    static constexpr std::array<int, 3> handled{SIGTERM, SIGINT, SIGHUP};

signals:
    void received(int signalNumber);

private:
    void readPending();

    std::array<struct sigaction, handled.size()> m_previous{};
    QSocketNotifier* m_notifier = nullptr;
};
