#pragma once

#include "platform/desktop/DesktopIntegration.h"

#include <QObject>
#include <QProcess>

#include <optional>

// One run of the opener program, answering once: with its exit, with its failure to start,
// or as handed over when it is still running at the end of the answer window. It deletes
// itself once its program has ended, so an opener that stays in the foreground (a browser)
// is never killed by us.
class OpenerRun : public QObject {
    Q_OBJECT
public:
    OpenerRun(const QString& program, const QString& argument, int answerWindowMs);

    // Set once answered(); a failure to start may be known before start() returns.
    const std::optional<DesktopResult>& answer() const { return m_answer; }

signals:
    void answered(DesktopResult result);

private:
    void answer(DesktopResult result);
    void finished(int exitCode, QProcess::ExitStatus status);

    QProcess m_process;
    std::optional<DesktopResult> m_answer;
};
