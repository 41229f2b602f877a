#include "engine/QuitDecision.h"

#include <QCoroSignal>
#include <QPointer>

#include <optional>

namespace {

// The presenter's answer, kept where both the asking and the waiting side can see it.
QCoro::Task<> answerInto(QPointer<QuitDecision> decision, std::shared_ptr<Presenter> presenter, AlertRequest question,
                         std::shared_ptr<std::optional<int>> answer)
{
    auto asking = presenter->present(std::move(question));
    *answer = co_await asking;
    if (decision)
        emit decision->settled();
}

} // namespace

QCoro::Task<QuitDecision::Outcome> QuitDecision::decide(std::shared_ptr<Presenter> presenter, AlertRequest question,
                                                        int quitButton)
{
    if (m_insisted || !presenter)
        co_return Outcome::quit;
    QPointer<QuitDecision> self(this);
    auto answer = std::make_shared<std::optional<int>>();
    // Not awaited: an insisting quit must not wait for an answer that may never come.
    answerInto(self, std::move(presenter), std::move(question), answer);
    if (!answer->has_value() && !m_insisted) {
        auto settling = qCoro(this, &QuitDecision::settled);
        co_await settling;
        if (!self)
            co_return Outcome::quit;
    }
    if (m_insisted)
        co_return Outcome::insistedWhileAsking;
    co_return **answer == quitButton ? Outcome::quit : Outcome::declined;
}

void QuitDecision::insist()
{
    if (std::exchange(m_insisted, true))
        return;
    emit settled();
}
