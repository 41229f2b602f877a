#pragma once

#include "platform/desktop/Presenter.h"

#include <QList>
#include <QObject>

// Answers every alert at once with a chosen button and records what was asked.
class FakePresenterForWeb : public QObject, public Presenter {
    Q_OBJECT
public:
    // The button index to answer with; -1 answers with each request's default button.
    int answer = -1;
    QList<AlertRequest> requests;

    QCoro::Task<int> present(AlertRequest request) override;

signals:
    void presented();
};
