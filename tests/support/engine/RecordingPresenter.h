#pragma once

#include "platform/desktop/Presenter.h"

#include <QCoroFuture>
#include <QPromise>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Records every alert and answers it with `answer`, else with its default button. An alert
// titled `heldTitle` stays open, as for a user away from the screen, until answerHeld().
class RecordingPresenter final : public Presenter {
public:
    QCoro::Task<int> present(AlertRequest request) override
    {
        requests.push_back(request);
        if (!heldTitle.isEmpty() && request.title == heldTitle) {
            auto promise = std::make_shared<QPromise<int>>();
            promise->start();
            held.push_back(promise);
            auto answered = promise->future();
            const int button = co_await answered;
            co_return button;
        }
        co_return answer.value_or(request.defaultButton);
    }
    void answerHeld(int button)
    {
        for (const auto& promise : std::exchange(held, {})) {
            promise->addResult(button);
            promise->finish();
        }
    }
    std::vector<AlertRequest> requests;
    std::optional<int> answer;
    QString heldTitle;
    std::vector<std::shared_ptr<QPromise<int>>> held;
};
