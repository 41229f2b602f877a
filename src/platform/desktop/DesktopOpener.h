#pragma once

#include "platform/desktop/DesktopIntegration.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

// Hands an address to the desktop's opener program (xdg-open) and tells whether anything took
// it. The program runs from its argument list with the address as its one argument, never
// through a shell, and the window never waits for it: the answer arrives on the event loop.
//
// Only a clear failure counts: the program could not be started, or it ended with a non-zero
// status or a crash. An opener still running when the answer window closes has handed the
// address over (a browser may stay in the foreground for hours); a failure after that is only
// logged, never told, so an alert never comes long after the click. xdg-open can also end
// with 0 after handing over to a handler that then fails: that cannot be seen from here.
class DesktopOpener {
public:
    static constexpr int defaultAnswerWindowMs = 10000;

    // Tests pass a script of their own in place of xdg-open.
    explicit DesktopOpener(QString program = QStringLiteral("xdg-open"), int answerWindowMs = defaultAnswerWindowMs);

    QCoro::Task<DesktopResult> open(QUrl url) const;

    // What the program is given: a local file as its path, anything else fully encoded.
    static QString argumentFor(const QUrl& url);

private:
    QString m_program;
    int m_answerWindowMs;
};
