#include "ui/desktop/MessageBoxPresenter.h"

#include "ui/desktop/DialogOutcome.h"
#include "ui/desktop/TitleBarFit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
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
    fitWidth(box);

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

void MessageBoxPresenter::fitWidth(QMessageBox* box)
{
    // The message box is as narrow as its texts allow, which for a short title is the
    // message's longest word. A floor on the title's width gives the message a few long
    // lines and the title bar its whole title. Past the width the message box allows itself
    // on this screen it would cut its own content, so the floor stops short of that.
    QLabel* title = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!title) {
        qWarning("alert: no title label to widen");
        return;
    }
    const QScreen* screen = box->screen();
    const int free = screen ? screen->availableGeometry().width() : 1024;
    const int widest = (free <= 1024 ? free : std::min(free - 480, 1000)) - iconAndMargins;
    title->setMinimumWidth(std::clamp(TitleBarFit::width(box->windowTitle()), minimumTextWidth,
                                      std::max(minimumTextWidth, widest)));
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
