#include "ui/desktop/MessageBoxPresenter.h"

#include "ui/desktop/DialogOutcome.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

MessageBoxPresenter::MessageBoxPresenter(QWidget* window)
    : m_window(window)
{
}

QMessageBox* MessageBoxPresenter::makeBox(const AlertRequest& request, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(request.destructiveButton >= 0 ? QMessageBox::Warning : QMessageBox::Information);
    box->setWindowTitle(request.title);
    box->setTextFormat(Qt::PlainText);
    box->setText(request.title);
    box->setInformativeText(request.message);
    // The informative label guesses rich text by default; file names and server strings
    // must never be read as markup.
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);

    const QStringList titles = request.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : request.buttons;
    for (int i = 0; i < titles.size(); ++i) {
        // One role for all keeps the given order: the button box sorts by role only.
        QPushButton* button = box->addButton(titles[i], QMessageBox::ActionRole);
        button->setProperty("trelvaneIndex", i);
        if (i == request.defaultButton)
            box->setDefaultButton(button);
        if (i == request.cancelButton)
            box->setEscapeButton(button);
    }
    if (request.cancelButton < 0 || request.cancelButton >= titles.size())
        box->setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    return box;
}

QCoro::Task<int> MessageBoxPresenter::present(AlertRequest request)
{
    QMessageBox* box = makeBox(request, m_window);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    QPointer<QMessageBox> guard(box);
    box->open();
    auto ending = dialogOutcome(box);
    co_await ending;
    if (!guard)
        co_return request.cancelButton;
    int answer = request.cancelButton;
    if (QAbstractButton* clicked = guard->clickedButton(); clicked && clicked->property("trelvaneIndex").isValid())
        answer = clicked->property("trelvaneIndex").toInt();
    guard->deleteLater();
    co_return answer;
}
