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
    showTextsLiterally(box);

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

namespace {

// Whether `text` draws right without the font's substitutions: Latin and common characters
// only. Marks, joiners, variation selectors, emoji and other scripts need them.
bool drawsWithoutShaping(const QString& text)
{
    for (const QChar c : text) {
        if (c.isSurrogate() || c.isMark() || c.unicode() == 0x200D || (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F))
            return false;
        if (c.script() != QChar::Script_Latin && c.script() != QChar::Script_Common)
            return false;
    }
    return true;
}

} // namespace

void MessageBoxPresenter::showTextsLiterally(QMessageBox* box)
{
    // The informative label guesses rich text by default; names, file names and server
    // strings must never be read as markup. Text that can do without shaping is drawn
    // without it, so no ligature or contextual form stands in for what was typed.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        QFont font = label->font();
        const auto strategy = font.styleStrategy() & ~QFont::PreferNoShaping;
        font.setStyleStrategy(QFont::StyleStrategy(
            drawsWithoutShaping(label->text()) ? strategy | QFont::PreferNoShaping : strategy));
        label->setFont(font);
    }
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
