#pragma once

#include <QString>

#include <sys/types.h>

// An X server of the test's own (Xvfb on a free display it picks itself), so widget tests
// run on the real xcb platform without touching the user's display. Started before the
// application object exists, stopped after it is gone.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    // ":N" once running.
    QString display() const { return m_display; }
    // Why the server is not running.
    QString error() const { return m_error; }

private:
    void stop();

    pid_t m_pid = -1;
    QString m_display;
    QString m_error;
};
