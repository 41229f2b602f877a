#pragma once

#include <QWidget>

class AboutPopoverState;
class DesktopIntegration;
class Presenter;
class TapArea;

// The help and About buttons at the right end of the window's top bar (the menu bar's
// corner): a 210 × 28 area with the buttons 4 points from its right end, centred in height.
// When no browser opens the help page, the presenter says so.
class HeaderControls : public QWidget {
    Q_OBJECT
public:
    HeaderControls(AboutPopoverState& state, DesktopIntegration& desktop, Presenter& presenter,
                   QWidget* parent = nullptr);

    TapArea* helpButton() const { return m_help; }
    TapArea* aboutButton() const { return m_about; }

    // The menu bar places its corner widget by its size hint.
    QSize sizeHint() const override { return {210, 28}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    TapArea* m_help;
    TapArea* m_about;
};
