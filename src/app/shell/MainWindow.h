#pragma once

#include <QCoroTask>
#include <QMainWindow>

class ContentView;
class QCloseEvent;
class HeaderControls;

// The one main window: its content area is fixed at the root view's 1100 × 600, it cannot
// be resized, maximised or put into full screen, it is centred in the screen's usable area
// on every launch (no saved position) and the help and About buttons sit at the right end
// of its menu bar.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(ContentView* content, HeaderControls* controls, QWidget* parent = nullptr);

    ContentView* content() const { return m_content; }
    // Shows the window centred, frame included, in the usable area of its screen. The frame
    // is known only once the window is shown (on X11 only when the window manager has
    // framed it), so the window is placed again as soon as its frame is known.
    void showCentred();

protected:
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Closes only once the engine has its saves on disk, or the user chose to drop them.
    void closeEvent(QCloseEvent* event) override;

private:
    // Moves the window so that its frame, as far as it is known, is centred.
    void centreOnScreen();
    QCoro::Task<> closeWhenSaved();

    ContentView* m_content;
    bool m_centringUntilFramed = false;
    bool m_closeApproved = false;
    bool m_preparingToClose = false;
};
