#include "app/shell/MainWindow.h"

#include "app/shell/ContentView.h"
#include "app/shell/HeaderControls.h"
#include "engine/FullLibraryScanViewModel.h"
#include "ui/theme/Palette.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPointer>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>

MainWindow::MainWindow(ContentView* content, HeaderControls* controls, QWidget* parent)
    : QMainWindow(parent)
    , m_content(content)
{
    setWindowTitle(QStringLiteral("Trelvane"));
    setCentralWidget(content);
    // The bar carries the help and About controls: a desktop's global menu would take the
    // bar out of the window and leave its corner widget nowhere.
    menuBar()->setNativeMenuBar(false);
    menuBar()->setCornerWidget(controls, Qt::TopRightCorner);
    controls->show();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Palette::windowBackground());
    setPalette(pal);
    setAutoFillBackground(true);
    // Fixed size: the layout pins the window to the content plus the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);
}

void MainWindow::showCentred()
{
    adjustSize();
    centreOnScreen();
    show();
    // Platforms that frame the window as it is shown know the frame now; on X11 it comes with
    // the window manager's reply, and the first move after that places the window again.
    m_centringUntilFramed = frameGeometry().size() == size();
    centreOnScreen();
}

void MainWindow::centreOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect usable = screen->availableGeometry();
    const QSize frame = frameGeometry().size();
    // A window larger than the usable area overhangs it equally on both sides.
    move(usable.x() + (usable.width() - frame.width()) / 2, usable.y() + (usable.height() - frame.height()) / 2);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (m_centringUntilFramed && frameGeometry().size() != size()) {
        m_centringUntilFramed = false;
        centreOnScreen();
    }
}

// Maximise and full-screen requests from the window manager leave the window as it was.
void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange
        && (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeApproved) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The window stays while the saves land (and the user is asked when they fail); a
    // second request meanwhile changes nothing.
    event->ignore();
    if (!m_preparingToClose)
        closeWhenSaved();
}

QCoro::Task<> MainWindow::closeWhenSaved()
{
    m_preparingToClose = true;
    QPointer<MainWindow> self(this);
    const bool approved = co_await m_content->engine().prepareToQuit();
    if (!self)
        co_return;
    m_preparingToClose = false;
    if (!approved)
        co_return;
    m_closeApproved = true;
    // On the next turn: when everything was saved already, this runs inside the close event
    // that started it, and Qt ignores a close() made there.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}
