/*
 * Starts one self-deleting run of the opener program for each valid address and waits for its one
 * answer, or takes the answer at once where the run already has it.
 */
#include "platform/desktop/DesktopOpener.h"

#include "platform/desktop/OpenerRun.h"

#include <QCoroSignal>

DesktopOpener::DesktopOpener(QString program, int answerWindowMs)
    : m_program(std::move(program))
    , m_answerWindowMs(answerWindowMs)
{
}

QString DesktopOpener::argumentFor(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
}

QCoro::Task<DesktopResult> DesktopOpener::open(QUrl url) const
{
    if (!url.isValid() || url.isEmpty())
        co_return DesktopResult::failure(QStringLiteral("Cannot open an invalid address"));
    // Lives until its program ends, past this call when the program stays in the foreground.
    auto* run = new OpenerRun(m_program, argumentFor(url), m_answerWindowMs);
    // A start that failed inside the constructor has emitted its signal already, so waiting for it
    // here would never end.
    if (run->answer())
        co_return *run->answer();
    auto answered = qCoro(run, &OpenerRun::answered);
    co_return co_await answered;
}
