#include "e2e/UserActions.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace UserActions {

bool click(QWidget* widget)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    return true;
}

QAbstractButton* buttonWithText(const QString& text, QWidget* root)
{
    auto accept = [&](QAbstractButton* button) {
        return button->text().remove(QLatin1Char('&')) == text && (!root || root->isAncestorOf(button));
    };
    const QList<QAbstractButton*> found = visibleWidgets<QAbstractButton>(accept);
    return found.size() == 1 ? found.first() : nullptr;
}

void typeInto(QWidget* field, const QString& text)
{
    click(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

QString answerAlert(const QString& title, const QString& button)
{
    QMessageBox* box = waitForWidget<QMessageBox>([&](QMessageBox* b) { return b->text() == title; });
    if (!box) {
        QStringList shown;
        for (QMessageBox* other : visibleWidgets<QMessageBox>())
            shown << other->text();
        ADD_FAILURE() << "no alert \"" << title.toStdString() << "\"; shown: " << shown.join(" | ").toStdString();
        return {};
    }
    const QString message = box->informativeText();
    if (!click(buttonWithText(button, box)))
        return {};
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
    dialog->setDirectory(QFileInfo(folder).path());
    typeInto(name, QFileInfo(folder).fileName());
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!buttons)
        return false;
    QPointer<QFileDialog> guard(dialog);
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return click(button) && QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, uiLimitMilliseconds);
    return false;
}

namespace {

QMenu* openMenu()
{
    QMenu* menu = nullptr;
    (void)QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                          uiLimitMilliseconds);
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
        if (action->text().remove(QLatin1Char('&')) == text && action->isEnabled()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    return false;
}

} // namespace UserActions
