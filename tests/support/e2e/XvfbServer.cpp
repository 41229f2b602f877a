/*
 * Starts a private Xvfb process and learns its display number through a pipe. The constructor
 * blocks until the server reports a number or fails, leaving either m_display or m_error set. The
 * destructor ends the process through stop(), which the constructor also uses when no number
 * arrives.
 */
#include "e2e/XvfbServer.h"

#include <QByteArray>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int startLimitMilliseconds = 20000;

} // namespace

XvfbServer::XvfbServer()
{
    // Resolved before forking: the child only execs.
    const QByteArray program = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toLocal8Bit();
    if (program.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed (scripts/setup installs the xvfb package)");
        return;
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        m_error = QStringLiteral("cannot make a pipe for Xvfb: %1").arg(qt_error_string(errno));
        return;
    }
    // Xvfb writes the display number it chose to this descriptor once it accepts clients.
    const QByteArray fdText = QByteArray::number(pipeFds[1]);
    m_pid = fork();
    if (m_pid == 0) {
        // The server goes with the test, also when the test dies without cleaning up.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(pipeFds[0]);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
        }
        execl(program.constData(), "Xvfb", "-displayfd", fdText.constData(), "-screen", "0", "1400x900x24",
              "-nolisten", "tcp", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit keeps the child from running the exit handlers it
        // inherited from the test.
        _exit(127);
    }
    // With this copy closed, a child that exits early closes the last write end, and the read
    // below returns 0 at once.
    close(pipeFds[1]);
    if (m_pid < 0) {
        close(pipeFds[0]);
        m_error = QStringLiteral("cannot start Xvfb: %1").arg(qt_error_string(errno));
        return;
    }

    QByteArray number;
    pollfd waiting{pipeFds[0], POLLIN, 0};
    // The number may arrive in pieces, so reading goes on to the newline: "9" and then "9\n" give
    // display ":99".
    while (!number.endsWith('\n')) {
        const int ready = poll(&waiting, 1, startLimitMilliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[16];
        const ssize_t got = ready > 0 ? read(pipeFds[0], buffer, sizeof buffer) : 0;
        if (got <= 0)
            break;
        number.append(buffer, got);
    }
    close(pipeFds[0]);
    bool ok = false;
    number.trimmed().toInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("Xvfb did not report a display within %1 s").arg(startLimitMilliseconds / 1000);
        stop();
        return;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

XvfbServer::~XvfbServer()
{
    stop();
}

void XvfbServer::stop()
{
    // Covers a failed fork and a repeated call. The check matters because kill with -1 would
    // signal every process the user may signal.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    // Waiting reaps the child, so no zombie stays behind; a wait cut short by a signal is
    // repeated.
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}
