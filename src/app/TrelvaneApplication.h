#pragma once

#include "app/shell/SingleInstanceGuard.h"
#include "app/web/ServiceAPI.h"
#include "engine/FullLibraryScanViewModel.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <memory>

class AboutPopoverState;
class DesktopIntegration;
class MainWindow;
class QApplication;
class SupportContact;
class UpdateCheck;
class MessageBoxPresenter;

// The application: one window with its root view, the one About state, the application menu
// ("About Trelvane", "Check for Updates…") and the silent update check after start-up. One
// instance per user: a second start says so and touches no data.
class TrelvaneApplication : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString dataFolder;                             // the standard data folder when empty
        std::shared_ptr<DesktopIntegration> desktop;    // the freedesktop session when empty
        SupportContact* support = nullptr;              // the process-wide one when empty
        ServiceAPI serviceApi;                          // for the update check
        FullLibraryScanViewModel::Collaborators engine; // handed to the root view
    };

    enum class StartResult { started, alreadyRunning, dataFolderUnusable };

    TrelvaneApplication();
    explicit TrelvaneApplication(Options options, QObject* parent = nullptr);
    ~TrelvaneApplication() override;

    // The Fusion style (with scroll bars whose handle is darker than its groove) and a fixed
    // light palette, so a dark desktop theme cannot reach the application, Inter as the font,
    // and the application icon.
    static void applyLook(QApplication& app);

    // Takes the instance lock and opens the window, or, when another instance holds the
    // lock or the data folder cannot hold one, opens a notice saying so and nothing else.
    // A data folder whose disk is full holds no lock either: the window opens with saves off.
    StartResult start();

    AboutPopoverState& aboutState() const { return *m_aboutState; }
    MainWindow* window() const { return m_window.get(); }
    // The notice a start that opened no window shows; quitting follows its closing.
    QMessageBox* startNotice() const { return m_notice; }
    UpdateCheck* updateCheck() const { return m_updateCheck.get(); }

    // The menu commands.
    void showAbout();
    void checkForUpdates(bool userInitiated);
    // Quits as "Quit Trelvane" does: the window closes once its saves are on disk (or the
    // user chose to drop them). Without a window the event loop ends at once.
    void quit();
    // A logout, kill or Ctrl+C: quits as quit() does, but nobody may be there to answer, so
    // nothing is asked. A question already open is settled after one more save attempt,
    // and what still could not be saved is logged.
    void endOnSignal(int signalNumber);

private:
    void buildMenu();
    void openStartNotice(QMessageBox::Icon icon, const QString& text, const QString& informativeText);

    Options m_options;
    SingleInstanceGuard m_guard;
    std::unique_ptr<AboutPopoverState> m_aboutState;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<MessageBoxPresenter> m_presenter;
    std::unique_ptr<UpdateCheck> m_updateCheck;
    QPointer<QMessageBox> m_notice;
};
