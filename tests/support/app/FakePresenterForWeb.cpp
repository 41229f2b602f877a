/*
 * Settles the answer, stores the request, then emits presented() before returning.
 */
#include "app/FakePresenterForWeb.h"

QCoro::Task<int> FakePresenterForWeb::present(AlertRequest request)
{
    // Read here because the next line moves the request away.
    const int chosen = answer >= 0 ? answer : request.defaultButton;
    requests.append(std::move(request));
    emit presented();
    co_return chosen;
}
