#pragma once

#include "platform/desktop/Presenter.h"

#include <QList>

#include <functional>

// Records every alert and answers it at once: with `answer` when set, else with the
// request's default button.
class FakePresenter : public Presenter {
public:
    QCoro::Task<int> present(AlertRequest request) override;

    QList<AlertRequest> requests;
    std::function<int(const AlertRequest&)> answer;
};
