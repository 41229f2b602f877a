#pragma once

#include "platform/desktop/Presenter.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;

// Alerts and confirmations as window-modal message boxes over one window. Every text is
// plain text; the buttons keep the order the request gives.
class MessageBoxPresenter : public Presenter {
public:
    explicit MessageBoxPresenter(QWidget* window);

    QCoro::Task<int> present(AlertRequest request) override;

    // The box present() would show, unopened; the caller owns it.
    static QMessageBox* makeBox(const AlertRequest& request, QWidget* parent);
    // Makes every text of `box` show character for character: never read as markup, and
    // without the font's ligatures (Inter draws "<-" as an arrow, so a folder named
    // "<b>Ann<-b>" would read "<b>Ann←b>"). Call it once the texts are set.
    static void showTextsLiterally(QMessageBox* box);

private:
    QPointer<QWidget> m_window;
};
