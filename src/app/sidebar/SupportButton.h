#pragma once

#include "app/sidebar/RaisedButton.h"

class DesktopIntegration;
class FitLabel;
class Presenter;
class SupportContact;

// The sidebar's "Contact support" key: shows the support chat number, asks the web service
// for the current one when first shown (once per launch, however often the sidebar is
// rebuilt), and opens a chat with that number when pressed, saying so when nothing opened it.
class SupportButton : public RaisedButton {
    Q_OBJECT
public:
    SupportButton(SupportContact& support, DesktopIntegration& desktop, Presenter& presenter,
                  QWidget* parent = nullptr);

    QString shownNumber() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openChat();

    SupportContact& m_support;
    DesktopIntegration& m_desktop;
    Presenter& m_presenter;
    FitLabel* m_number;
    bool m_refreshStarted = false;
};
