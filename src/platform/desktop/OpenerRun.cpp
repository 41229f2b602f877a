/*
 * Runs the opener as a child process and turns its failed start, its end or the close of the
 * answer window into one answer. The stored answer keeps the timer and a later exit from answering
 * again. The timer ends only the wait: the object stays until the program has ended or failed to
 * start.
 */
#include "platform/desktop/OpenerRun.h"

#include <QLoggingCategory>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(openerLog, "app.trelvane.Trelvane.Opener")

// xdg-open's documented exit statuses, in words.
QString exitReason(int exitCode)
{
    switch (exitCode) {
    case 1:
        return QStringLiteral("it was called wrongly (status 1)");
    case 2:
        return QStringLiteral("the file does not exist (status 2)");
    case 3:
        return QStringLiteral("no application is set to open it (status 3)");
    case 4:
        return QStringLiteral("the application failed (status 4)");
    default:
        return QStringLiteral("it ended with status %1").arg(exitCode);
    }
}

} // namespace

OpenerRun::OpenerRun(const QString& program, const QString& argument, int answerWindowMs)
{
    m_process.setProgram(program);
    m_process.setArguments({argument});
    m_process.setStandardInputFile(QProcess::nullDevice());
    // As a detached start would: what the opener or a browser prints goes where ours does,
    // never into a buffer that grows for as long as the browser runs.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // QProcess emits no finished() for a program that never started, so this case answers and
    // cleans up itself; a crash is left to finished().
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        answer(DesktopResult::failure(QStringLiteral("%1 could not be started: %2")
                                          .arg(m_process.program(), m_process.errorString())));
        deleteLater();
    });
    connect(&m_process, &QProcess::finished, this, &OpenerRun::finished);
    auto* window = new QTimer(this);
    window->setSingleShot(true);
    connect(window, &QTimer::timeout, this, [this] {
        if (!m_answer)
            answer(DesktopResult::success());
    });
    window->start(answerWindowMs);
    // Comes last because a start can fail before this call returns, and the handlers must be
    // connected by then.
    m_process.start();
}

void OpenerRun::answer(DesktopResult result)
{
    // Stored before the signal goes out, so a caller too late to connect can still read it.
    m_answer = result;
    emit answered(std::move(result));
}

void OpenerRun::finished(int exitCode, QProcess::ExitStatus status)
{
    const bool ok = status == QProcess::NormalExit && exitCode == 0;
    const QString reason = status == QProcess::CrashExit ? QStringLiteral("it crashed") : exitReason(exitCode);
    if (!m_answer) {
        answer(ok ? DesktopResult::success()
                  : DesktopResult::failure(QStringLiteral("%1 opened nothing: %2").arg(m_process.program(), reason)));
    } else if (!ok) {
        qCInfo(openerLog) << "An opener that had taken its address ended later:" << reason;
    }
    // Not a plain delete: this runs inside a signal of m_process, which is a member.
    deleteLater();
}
