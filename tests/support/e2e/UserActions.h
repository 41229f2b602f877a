#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>

class QFileDialog;
class QMenu;
class QMessageBox;

// What a user does with the window, done through real input events: clicks at a widget's
// centre, typing, answering the window's own dialogs and menus. Every wait is on a condition
// with a time limit, never a sleep.
namespace UserActions {

constexpr int uiLimitMilliseconds = 15000;

// What the user would see at this moment: the visible windows and dialogs with their texts,
// the open menu, the focused widget, and what `setStateDescriber` adds. For failure messages.
std::string shownState();
// Adds the application's own state (its screen, its engine) to shownState().
void setStateDescriber(std::function<std::string()> describe);

// Waits until `done` holds, serving the event loop meanwhile. When `limit` runs out first it
// records a failure that names `what` was awaited and gives shownState(), and answers false.
bool waitUntil(const std::string& what, const std::function<bool()>& done, int limit = uiLimitMilliseconds);

// Every visible widget of type T in any top-level window that satisfies `accept`.
template<typename T>
QList<T*> visibleWidgets(std::function<bool(T*)> accept = {})
{
    QList<T*> found;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QList<T*> candidates = top->findChildren<T*>();
        if (auto* self = qobject_cast<T*>(top))
            candidates.prepend(self);
        // Dialogs are windows of their own as well as children of the window under them.
        for (T* candidate : candidates)
            if (candidate->window() == top && candidate->isVisible() && (!accept || accept(candidate)))
                found.append(candidate);
    }
    return found;
}

// Waits until exactly one visible widget of type T satisfies `accept`, and gives it; null,
// with a failure recorded, when none (or several) showed within `limit`.
template<typename T>
T* waitForWidget(std::function<bool(T*)> accept = {}, int limit = uiLimitMilliseconds)
{
    T* widget = nullptr;
    (void)waitUntil(std::string("one visible ") + T::staticMetaObject.className(),
                    [&] {
                        const QList<T*> found = visibleWidgets<T>(accept);
                        widget = found.size() == 1 ? found.first() : nullptr;
                        return widget != nullptr;
                    },
                    limit);
    return widget;
}

// A left click at the centre of the widget, which must be visible and enabled.
bool click(QWidget* widget);
// A left click at `position` in the widget's coordinates, handed to its top-level window, so
// the window's own hit-testing decides which widget takes it (as it does for a real click).
bool clickAt(QWidget* widget, QPoint position);
// Drags a local file from outside the window and drops it at the widget's centre: enter,
// move and drop go to the top-level window, which finds the widget under the point itself.
// True when the drop was taken.
bool dropFile(QWidget* widget, const QString& path);
// The visible button inside `root` (any window when null) whose text is `text`.
QAbstractButton* buttonWithText(const QString& text, QWidget* root = nullptr);
// Selects everything in the focused-by-click line edit and types `text` over it.
void typeInto(QWidget* field, const QString& text);

// Waits for the message box whose title is `title` and clicks its button `button`.
// Gives the informative text it showed, or a null string when it never appeared.
QString answerAlert(const QString& title, const QString& button);
// Waits for the window's folder chooser and chooses `folder` in it.
bool chooseFolder(const QString& folder);
// Waits for the open popup menu and gives its entries' texts.
QStringList menuEntries();
// Waits for the open popup menu and clicks its entry `text`.
bool chooseMenuEntry(const QString& text);

} // namespace UserActions
