#pragma once

#include "app/shell/AppTab.h"
#include "engine/FullLibraryScanViewModel.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AboutOverlay;
class AboutPopoverState;
class DesktopIntegration;
class SidebarView;
class SupportContact;

// The main window's content, exactly 1100 × 600: the sidebar and the selected screen side by
// side, with the About overlay on top. It owns the window's scan engine, made when the view
// is created. The selected screen is built anew on every selection change, so a screen's own
// state starts afresh; what must survive lives in the engine. When first shown it starts the
// automatic scan if the settings ask for one (then shows People) and warms the
// similar-photos cache; later show events do neither again.
class ContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize fixedContentSize{1100, 600};

    // Missing presenter and folder chooser are filled with window-modal dialogs over this
    // view; `desktop` is also the one the engine uses unless the collaborators name one.
    ContentView(AboutPopoverState& aboutState, SupportContact& support, std::shared_ptr<DesktopIntegration> desktop,
                FullLibraryScanViewModel::Collaborators collaborators = {}, QWidget* parent = nullptr);
    ~ContentView() override;

    FullLibraryScanViewModel& engine() const { return *m_engine; }
    AppTab selection() const { return m_selection; }
    void setSelection(AppTab tab);
    QWidget* currentScreen() const { return m_screen; }
    SidebarView* sidebar() const { return m_sidebar; }
    AboutOverlay* aboutOverlay() const { return m_overlay; }

signals:
    void selectionChanged(AppTab tab);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showScreen();
    void runAppearanceAction();

    std::shared_ptr<DesktopIntegration> m_desktop;
    std::unique_ptr<FullLibraryScanViewModel> m_engine;
    AppTab m_selection = AppTab::dashboard;
    SidebarView* m_sidebar;
    QWidget* m_detail;
    QPointer<QWidget> m_screen;
    AboutOverlay* m_overlay;
    bool m_appeared = false;
};
