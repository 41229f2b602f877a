/*
 * Drives the window's widgets with synthesized mouse, key and drag events, and looks up what is on
 * screen before acting on it. The waits go through waitUntil, which serves the event loop and, on
 * a time-out, adds a test failure carrying shownState(). answerAlert, chooseFolder and the menu
 * functions first wait for their window, then act on it through real clicks and keys. clickAt and
 * dropFile report trouble only through their result, so callers need to check it.
 */
#include "e2e/UserActions.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QWindow>

namespace UserActions {

namespace {

// Holds the one describer shared by setStateDescriber and shownState. It is empty until set, which
// shownState tests before calling it.
std::function<std::string()>& stateDescriber()
{
    static std::function<std::string()> describe;
    return describe;
}

// Builds class name, then object name, title and message texts where present, for example
// QMessageBox#alert "Title" saying "Text" / "Details".
QString describeWidget(QWidget* widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QLatin1Char('#') + widget->objectName();
    if (!widget->windowTitle().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(widget->windowTitle());
    if (auto* box = qobject_cast<QMessageBox*>(widget))
        text += QStringLiteral(" saying \"%1\" / \"%2\"").arg(box->text(), box->informativeText());
    return text;
}

} // namespace

void setStateDescriber(std::function<std::string()> describe)
{
    stateDescriber() = std::move(describe);
}

std::string shownState()
{
    QStringList windows;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            windows << describeWidget(top);
    QString state = QStringLiteral("windows: [%1]").arg(windows.join(QStringLiteral(", ")));
    if (QWidget* popup = QApplication::activePopupWidget())
        state += QStringLiteral("; open popup: ") + describeWidget(popup);
    if (QWidget* focus = QApplication::focusWidget())
        state += QStringLiteral("; focus: ") + describeWidget(focus);
    std::string described = state.toStdString();
    if (stateDescriber())
        described += "; " + stateDescriber()();
    return described;
}

// The failure is non-fatal, so the test runs on after a time-out and the caller has to act on the
// false result.
bool waitUntil(const std::string& what, const std::function<bool()>& done, int limit)
{
    QElapsedTimer clock;
    clock.start();
    if (QTest::qWaitFor(done, limit))
        return true;
    ADD_FAILURE() << "waited " << clock.elapsed() << " ms for " << what << "; " << shownState();
    return false;
}

bool click(QWidget* widget)
{
    // QTest would deliver the event straight to the widget given, so the conditions a user's click
    // depends on are checked here first. A null widget is reported too, which lets callers pass a
    // failed lookup directly.
    if (!widget || !widget->isVisible() || !widget->isEnabled()) {
        ADD_FAILURE() << "cannot click " << (widget ? describeWidget(widget).toStdString() : "a missing widget")
                      << (widget && !widget->isVisible() ? ", which is hidden" : "")
                      << (widget && !widget->isEnabled() ? ", which is disabled" : "") << "; " << shownState();
        return false;
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    return true;
}

bool clickAt(QWidget* widget, QPoint position)
{
    if (!widget || !widget->isVisible())
        return false;
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    // A top-level widget has no window handle until its native window has been created.
    if (!window)
        return false;
    QTest::mouseClick(window, Qt::LeftButton, {}, widget->mapTo(top, position));
    return true;
}

bool dropFile(QWidget* widget, const QString& path)
{
    if (!widget || !widget->isVisible())
        return false;
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    if (!window)
        return false;
    // The drag events keep only a pointer to this data, so it has to outlive all of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // Window coordinates, since the events go to the top-level window: a 100x40 widget at (10, 20)
    // has its centre at (49, 19), which becomes (59, 39).
    const QPointF at = widget->mapTo(top, widget->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    // As the desktop's drag does: a move over a target that took the enter starts accepted.
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(enter.dropAction());
    move.setAccepted(enter.isAccepted());
    if (enter.isAccepted())
        QApplication::sendEvent(window, &move);
    // A refused enter or move ends the drag with a leave, so the target isn't left in its
    // drag-over state, and no drop is sent.
    if (!enter.isAccepted() || !move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(window, &leave);
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

QAbstractButton* buttonWithText(const QString& text, QWidget* root)
{
    auto accept = [&](QAbstractButton* button) {
        // The mnemonic mark is removed before comparing, so a button labelled "&Save" is found as
        // "Save".
        return button->text().remove(QLatin1Char('&')) == text && (!root || root->isAncestorOf(button));
    };
    const QList<QAbstractButton*> found = visibleWidgets<QAbstractButton>(accept);
    // Two buttons with the same text give null, as none does, rather than a click on an arbitrary
    // one.
    return found.size() == 1 ? found.first() : nullptr;
}

void typeInto(QWidget* field, const QString& text)
{
    click(field);
    // Select all and Backspace empty the field first, so an empty `text` still clears it;
    // keyClicks alone would then send nothing.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

QString answerAlert(const QString& title, const QString& button)
{
    // `title` is compared with the box's main text, not with its window title.
    QMessageBox* box = waitForWidget<QMessageBox>([&](QMessageBox* b) { return b->text() == title; });
    if (!box) {
        QStringList shown;
        for (QMessageBox* other : visibleWidgets<QMessageBox>())
            shown << other->text();
        ADD_FAILURE() << "no alert \"" << title.toStdString() << "\"; shown: " << shown.join(" | ").toStdString();
        return {};
    }
    // Read before the click, because the click can close the box and destroy it.
    const QString message = box->informativeText();
    if (!click(buttonWithText(button, box)))
        return {};
    // Null is kept for failure, so an alert without informative text gives an empty but non-null
    // string.
    return message.isNull() ? QStringLiteral("") : message;
}

bool chooseFolder(const QString& folder)
{
    QFileDialog* dialog = waitForWidget<QFileDialog>();
    if (!dialog)
        return false;
    // As a user types the folder's path into the name field.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name)
        return false;
    // The dialog opens on the parent and only the last part is typed: for /tmp/a/Exports it shows
    // /tmp/a and gets "Exports".
    dialog->setDirectory(QFileInfo(folder).path());
    // With the keyboard focus in the field, as for a user typing there: the dialog then drops
    // the row it picked for a name typed so far ("Exports" on the way to "Exports While
    // Away"), which would otherwise be chosen in place of the typed name.
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog)) {
        ADD_FAILURE() << "the folder chooser never became active; " << shownState();
        return false;
    }
    name->setFocus();
    typeInto(name, QFileInfo(folder).fileName());
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!buttons)
        return false;
    // Accepting may delete the dialog while the wait serves events. The guard then turns null, and
    // either that or a hidden dialog counts as closed.
    QPointer<QFileDialog> guard(dialog);
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return click(button) && waitUntil("the folder chooser to close", [&] { return !guard || !guard->isVisible(); });
    return false;
}

namespace {

// The condition stores the popup it finds, so after a time-out `menu` is null and the failure is
// already recorded. A popup that isn't a QMenu, such as a combo box list, doesn't end the wait.
QMenu* openMenu()
{
    QMenu* menu = nullptr;
    (void)waitUntil("an open menu",
                    [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; });
    return menu;
}

} // namespace

QStringList menuEntries()
{
    QStringList entries;
    if (QMenu* menu = openMenu())
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action->text().remove(QLatin1Char('&'));
    return entries;
}

bool chooseMenuEntry(const QString& text)
{
    QMenu* menu = openMenu();
    if (!menu)
        return false;
    for (QAction* action : menu->actions()) {
        // A disabled entry is passed over, so asking for one ends in the failure below, although
        // its text appears in the list there.
        if (action->text().remove(QLatin1Char('&')) == text && action->isEnabled()) {
            // The click goes to the entry's rectangle in the menu's own coordinates, so the menu
            // triggers the action and closes as it would for a user.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    ADD_FAILURE() << "the menu has no enabled entry \"" << text.toStdString() << "\"; it has: "
                  << menuEntries().join(QStringLiteral(" | ")).toStdString();
    return false;
}

} // namespace UserActions
