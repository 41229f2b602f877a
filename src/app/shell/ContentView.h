#pragma once

#include "ui/AppTab.h"
#include "engine/FullLibraryScanViewModel.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class AboutOverlay;
class FontWarmUp;
class QHBoxLayout;
class AboutPopoverState;
class DesktopIntegration;
class FolderChooser;
class ImageFileChooser;
class Presenter;
class Settings;
class SidebarView;
class SimilarFacesViewModel;
class SupportContact;
struct ScreenEnvironment;

// The main window's content, exactly 1100 × 600: the sidebar and the selected screen side by
// side, with the About overlay on top. It owns the window's scan engine, made when the view
// is created, and the collaborators every screen is given: the one settings store (the
// engine's too), the presenter, the choosers and the desktop. The selected screen is built anew on every selection change, so a screen's own
// state starts afresh; what must survive lives in the engine. When first shown it starts the
// automatic scan if the settings ask for one (then shows People) and warms the
// similar-photos cache; later show events do neither again. A scan that fails, whichever
// control started it, is reported here in one alert.
//
// Started later, the view shows the window's background while the engine reads the scan data
// on a worker, and builds the sidebar and the first screen once it has: the window answers
// meanwhile. Started now, everything is there when the constructor returns.
class ContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize fixedContentSize{1100, 600};

    using StartUp = FullLibraryScanViewModel::StartUp;

    // Missing settings are the standard store; missing presenter and folder chooser are
    // window-modal dialogs over this view; `desktop` is also the one the engine uses unless
    // the collaborators name one.
    ContentView(AboutPopoverState& aboutState, SupportContact& support, std::shared_ptr<DesktopIntegration> desktop,
                FullLibraryScanViewModel::Collaborators collaborators = {}, QWidget* parent = nullptr,
                StartUp startUp = StartUp::now);
    ~ContentView() override;

    // Whether the engine has started and the sidebar and a screen are shown.
    bool isReady() const { return m_shown; }

    FullLibraryScanViewModel& engine() const { return *m_engine; }
    Settings& settings() const { return *m_settings; }
    // Alerts over this view; it lives as long as the view.
    Presenter& presenter() const { return *m_presenter; }
    // What the next screen is built with.
    ScreenEnvironment screenEnvironment();
    AppTab selection() const { return m_selection; }
    void setSelection(AppTab tab);
    QWidget* currentScreen() const { return m_screen; }
    SidebarView* sidebar() const { return m_sidebar; }
    AboutOverlay* aboutOverlay() const { return m_overlay; }

signals:
    void selectionChanged(AppTab tab);
    // Once, when the view becomes ready.
    void ready();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showScreen();
    // The sidebar, the screen area and the first screen, over the started engine.
    void build();
    // Shows what build() made.
    void reveal();
    QCoro::Task<> startEngine();
    void showScanFailure(const QString& message);
    void runAppearanceAction();

    std::shared_ptr<DesktopIntegration> m_desktop;
    SupportContact& m_support;
    std::shared_ptr<Settings> m_settings;
    std::shared_ptr<Presenter> m_presenter;
    std::shared_ptr<FolderChooser> m_folderChooser;
    std::unique_ptr<ImageFileChooser> m_imageChooser;
    QString m_photoLibraryFolder;
    std::unique_ptr<FullLibraryScanViewModel> m_engine;
    // After the engine, which it reads, so it goes first.
    std::unique_ptr<SimilarFacesViewModel> m_similarFaces;
    AppTab m_selection = AppTab::dashboard;
    SidebarView* m_sidebar = nullptr;
    QWidget* m_detail = nullptr;
    QHBoxLayout* m_row = nullptr;
    QPointer<QWidget> m_screen;
    AboutOverlay* m_overlay = nullptr;
    FontWarmUp* m_fontWarmUp = nullptr; // while the engine starts up
    bool m_appeared = false;
    bool m_shown = false;
};
