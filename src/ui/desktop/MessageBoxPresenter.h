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
    // Makes `box` wide enough for its whole window title and never so narrow that a short
    // alert's message wraps into a column. Call it once the texts are set.
    static void fitWidth(QMessageBox* box);

    // The narrowest the texts of an alert are laid out.
    static constexpr int minimumTextWidth = 340;
    // The box's width beside its texts: the icon, its spacing and the margins.
    static constexpr int iconAndMargins = 120;

private:
    QPointer<QWidget> m_window;
};
