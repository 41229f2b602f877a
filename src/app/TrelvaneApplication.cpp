/*
 * Takes the application from launch to quit: start() asks the data folder's guard for the lock,
 * then either opens a notice and returns the reason, or builds the window with its content and
 * header, the presenter, the update check and the menu, in that order. Later objects are handed
 * earlier ones, so the destructor takes them down in reverse. One About state is shared by the
 * content, the header and the menu. The menu's Quit and an ending signal both go through quit(),
 * and the check after launch and the menu's check both go through checkForUpdates().
 */
#include "app/TrelvaneApplication.h"

#include "app/about/AboutPopoverState.h"
#include "app/shell/ContentView.h"
#include "app/shell/HeaderControls.h"
#include "app/shell/MainWindow.h"
#include "app/web/SupportContact.h"
#include "app/web/UpdateCheck.h"
#include "platform/desktop/FreedesktopIntegration.h"
#include "ui/desktop/MessageBoxPresenter.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ScrollBarStyle.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTimer>

namespace {

// The fallback when the options name no folder. The generic location has no application name added
// by Qt, so with XDG_DATA_HOME=/tmp/data this gives /tmp/data/Trelvane.
QString standardDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("Trelvane"));
}

// Fills the same roles for all three colour groups. Disabled differs from the others only in
// WindowText, Text and ButtonText, which turn faint.
QPalette lightPalette()
{
    QPalette p;
    const QColor white(Qt::white);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? Palette::textFaint() : Palette::textPrimary();
        p.setColor(group, QPalette::Window, Palette::windowBackground());
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, white);
        p.setColor(group, QPalette::AlternateBase, Palette::surfaceSubtle());
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, Palette::textFaint());
        p.setColor(group, QPalette::Button, Palette::card());
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, white);
        p.setColor(group, QPalette::Light, white);
        p.setColor(group, QPalette::Midlight, Palette::fieldBackground());
        p.setColor(group, QPalette::Mid, Palette::border());
        p.setColor(group, QPalette::Dark, Palette::textFaint());
        p.setColor(group, QPalette::Shadow, Palette::textMuted());
        p.setColor(group, QPalette::Highlight, Palette::accent());
        p.setColor(group, QPalette::HighlightedText, white);
        p.setColor(group, QPalette::Link, Palette::accent());
        p.setColor(group, QPalette::LinkVisited, Palette::accent());
        p.setColor(group, QPalette::ToolTipBase, white);
        p.setColor(group, QPalette::ToolTipText, Palette::textPrimary());
    }
    return p;
}

} // namespace

TrelvaneApplication::TrelvaneApplication()
    : TrelvaneApplication(Options{})
{
}

// The guard reads m_options, because the parameter has already been moved from. This needs
// m_options declared before m_guard in the class, as members are initialised in declaration order.
TrelvaneApplication::TrelvaneApplication(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_guard(m_options.dataFolder.isEmpty() ? standardDataFolder() : m_options.dataFolder)
    , m_aboutState(std::make_unique<AboutPopoverState>())
{
    // start() dereferences both the desktop and the support contact without a check, so neither
    // may stay null after this constructor. What the caller supplied is kept.
    if (!m_options.desktop)
        m_options.desktop = std::make_shared<FreedesktopIntegration>();
    if (!m_options.support)
        m_options.support = &SupportContact::shared();
}

TrelvaneApplication::~TrelvaneApplication()
{
    // The update check refers to the presenter, which refers to the window.
    m_updateCheck.reset();
    m_presenter.reset();
    // The content and header in the window were given references to m_aboutState and to parts of
    // m_options. Those members are still alive here, since they are destroyed only after this body
    // ends.
    m_window.reset();
}

void TrelvaneApplication::applyLook(QApplication& app)
{
    // QApplication takes ownership of the style.
    app.setStyle(new ScrollBarStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    app.setPalette(lightPalette());
    Fonts::installApplicationFont();
    app.setWindowIcon(QIcon(QStringLiteral(":/images/AppIcon.svg")));
}

TrelvaneApplication::StartResult TrelvaneApplication::start()
{
    // Comes before the content is made, so a refused start never reaches the scan data. Both
    // refusals return with m_window still null, which the methods below must allow for.
    const SingleInstanceGuard::Result lock = m_guard.tryAcquire();
    if (lock.status == SingleInstanceGuard::Status::heldElsewhere) {
        openStartNotice(QMessageBox::Information, QStringLiteral("Trelvane is already running."),
                        QStringLiteral("Only one Trelvane can work on your photos at a time. "
                                       "Switch to the window that is already open."));
        return StartResult::alreadyRunning;
    }
    if (lock.status == SingleInstanceGuard::Status::folderUnusable) {
        // Both values go into one arg() call, which replaces them together. With chained calls, a
        // folder named "a%2" would have the reason put inside its name.
        openStartNotice(QMessageBox::Critical, QStringLiteral("Trelvane cannot use its data folder."),
                        QStringLiteral("Trelvane keeps your scan data in \u201C%1\u201D and cannot use that "
                                       "folder (%2). Make sure it is a folder you may write to, then open "
                                       "Trelvane again.")
                            .arg(QDir::toNativeSeparators(m_guard.dataFolder()), lock.reason));
        return StartResult::dataFolderUnusable;
    }
    // Goes on instead of returning. The reason has to be in the engine options before the content
    // below receives them.
    if (lock.status == SingleInstanceGuard::Status::diskFull) {
        // Nothing can be saved, so no second Trelvane can be overwritten: the window opens,
        // with saves off, and the engine says why.
        m_options.engine.dataDiskFull = lock.reason;
    }

    // The window shows at once; the scan data is read while it answers.
    auto* content = new ContentView(*m_aboutState, *m_options.support, m_options.desktop, m_options.engine, nullptr,
                                    ContentView::StartUp::later);
    // The content must exist first, because the header is given its presenter.
    auto* controls = new HeaderControls(*m_aboutState, *m_options.desktop, content->presenter());
    m_window = std::make_unique<MainWindow>(content, controls);
    m_presenter = std::make_unique<MessageBoxPresenter>(m_window.get());
    m_updateCheck = std::make_unique<UpdateCheck>(*m_presenter, *m_options.desktop, m_options.serviceApi);
    buildMenu();
    m_window->showCentred();
    // Once launching has finished: the event loop runs, the window does not wait for it.
    QTimer::singleShot(0, this, [this] { checkForUpdates(false); });
    return StartResult::started;
}

void TrelvaneApplication::openStartNotice(QMessageBox::Icon icon, const QString& text, const QString& informativeText)
{
    // Has no parent, as no window exists yet. It deletes itself when closed.
    m_notice = new QMessageBox(icon, QStringLiteral("Trelvane"), text, QMessageBox::NoButton);
    // A button of our own: a standard one carries the desktop theme's icon (a green arrow).
    m_notice->setDefaultButton(m_notice->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setInformativeText(informativeText);
    // A folder's name is the file system's text.
    MessageBoxPresenter::showTextsLiterally(m_notice);
    MessageBoxPresenter::fitWidth(m_notice);
    m_notice->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, so start() hands back its result while the notice is still open, and the
    // event loop must run for it to be answered.
    m_notice->open();
}

void TrelvaneApplication::buildMenu()
{
    QMenu* menu = m_window->menuBar()->addMenu(QStringLiteral("Trelvane"));
    QAction* about = menu->addAction(QStringLiteral("About Trelvane"));
    // By default Qt guesses a role from the action's text, and on macOS would move this entry to
    // the application menu.
    about->setMenuRole(QAction::NoRole);
    connect(about, &QAction::triggered, this, &TrelvaneApplication::showAbout);
    QAction* updates = menu->addAction(QStringLiteral("Check for Updates\u2026"));
    updates->setMenuRole(QAction::NoRole);
    connect(updates, &QAction::triggered, this, [this] { checkForUpdates(true); });
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("Quit Trelvane"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &TrelvaneApplication::quit);
}

void TrelvaneApplication::quit()
{
    // Closing sends the window a close event, which can be refused, so a return from here does not
    // mean the application is ending. With no visible window, as after a refused start, the event
    // loop is told to quit directly.
    if (m_window && m_window->isVisible())
        m_window->close();
    else
        QCoreApplication::quit();
}

// Must be called from the main thread's event loop, not inside a signal handler: logging and
// closing widgets are not allowed there.
void TrelvaneApplication::endOnSignal(int signalNumber)
{
    qInfo("Quitting on signal %d", signalNumber);
    // The engine is told before quit() asks the window to close, so it already knows when the
    // close event arrives.
    if (m_window)
        m_window->content()->engine().insistOnQuitting();
    quit();
}

void TrelvaneApplication::showAbout()
{
    // Sets, never toggles: choosing it while the card is shown keeps it shown.
    m_aboutState->setIsPresented(true);
}

void TrelvaneApplication::checkForUpdates(bool userInitiated)
{
    // Null until start() has got past the lock, and then a request does nothing.
    if (m_updateCheck)
        m_updateCheck->checkForUpdates(userInitiated);
}
