#pragma once

#include "platform/desktop/Presenter.h"

#include <optional>
#include <vector>

// Records every alert and answers it with `answer`, else with its default button.
class RecordingPresenter final : public Presenter {
public:
    QCoro::Task<int> present(AlertRequest request) override
    {
        requests.push_back(request);
        co_return answer.value_or(request.defaultButton);
    }
    std::vector<AlertRequest> requests;
    std::optional<int> answer;
};
