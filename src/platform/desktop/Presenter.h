#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

// What an alert or confirmation asks. Every text is shown as plain text, never as markup,
// because titles and messages may carry file names or server strings.
struct AlertRequest {
    QString title;
    QString message;
    QStringList buttons;       // in display order; empty means one "OK"
    int defaultButton = 0;     // answered by Return
    int cancelButton = -1;     // answered by Escape or closing; -1 when the alert cannot be dismissed
    int destructiveButton = -1;
};

// Shows alerts and confirmations for code below the UI. The application implements it with
// window-modal message boxes (never a nested event loop); tests answer with a fake.
class Presenter {
public:
    virtual ~Presenter() = default;
    // Resolves with the index of the chosen button (cancelButton when dismissed).
    virtual QCoro::Task<int> present(AlertRequest request) = 0;
};
