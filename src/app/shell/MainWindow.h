#pragma once

#include <QMainWindow>

class ContentView;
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
    // Moves the window so that it is centred in the usable area of its screen.
    void centreOnScreen();

protected:
    void changeEvent(QEvent* event) override;

private:
    ContentView* m_content;
};
