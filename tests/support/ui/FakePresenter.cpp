/*
 * Stores each request before answering it, so `answer` already finds it in `requests`.
 */
#include "ui/FakePresenter.h"

QCoro::Task<int> FakePresenter::present(AlertRequest request)
{
    requests.append(request);
    co_return answer ? answer(request) : request.defaultButton;
}
