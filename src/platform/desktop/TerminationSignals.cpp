/*
 * Carries signal numbers from an asynchronous handler to the event loop through a socket pair. The
 * constructor opens the pair and its notifier before installing the handlers, and the destructor
 * restores the old handlers before closing the pair. The pair is global because a handler receives
 * no object pointer.
 */
#include "platform/desktop/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is written by the handler, [1] read on the event loop.
int g_pair[2] = {-1, -1};

void onSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // Non-blocking: with the pair full, enough signals are waiting to be read already.
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &number, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    Q_ASSERT(g_pair[0] < 0);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pair) != 0) {
        qWarning("Could not watch for termination signals: no socket pair");
        g_pair[0] = g_pair[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled.size(); ++i)
        ::sigaction(handled[i], &action, &m_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    // Without a notifier the constructor stopped early, with no handlers installed and no sockets
    // open.
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < handled.size(); ++i)
        ::sigaction(handled[i], &m_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pair[0]);
    ::close(g_pair[1]);
    g_pair[0] = g_pair[1] = -1;
}

void TerminationSignals::readPending()
{
    unsigned char number = 0;
    // Several signals may wait behind one activation; the non-blocking read ends the loop once the
    // socket is empty.
    while (::read(g_pair[1], &number, 1) == 1)
        emit received(number);
}
