#include "ui/desktop/MessageBoxPresenter.h"

#include <QCoroTask>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

QMessageBox* openBox(QWidget& window)
{
    QMessageBox* box = nullptr;
    (void)QTest::qWaitFor([&] { return (box = window.findChild<QMessageBox*>()) && box->isVisible(); }, 2000);
    return box;
}

QList<QPushButton*> buttonsLeftToRight(QMessageBox* box)
{
    QList<QPushButton*> buttons = box->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    return buttons;
}

TEST(MessageBoxPresenter, showsTextsAsPlainTextWithButtonsInTheGivenOrder)
{
    QWidget window;
    window.show();
    MessageBoxPresenter presenter(&window);
    auto task = presenter.present({QStringLiteral("<b>Delete</b>"), QStringLiteral("<a href='x'>photo.jpg</a>"),
                                   {QStringLiteral("Delete"), QStringLiteral("Cancel"), QStringLiteral("Keep")},
                                   0, 1, 0});
    QMessageBox* box = openBox(window);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    for (QLabel* label : box->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();

    const QList<QPushButton*> buttons = buttonsLeftToRight(box);
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Delete"));
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("Keep"));

    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(QCoro::waitFor(std::move(task)), 2);
}

TEST(MessageBoxPresenter, escapeAnswersTheCancelButtonAndNoButtonsMeansOk)
{
    QWidget window;
    window.show();
    MessageBoxPresenter presenter(&window);
    auto cancelled = presenter.present({QStringLiteral("Remove?"), {}, {QStringLiteral("Remove"), QStringLiteral("Cancel")}, 0, 1, -1});
    QMessageBox* box = openBox(window);
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(QCoro::waitFor(std::move(cancelled)), 1);

    auto plain = presenter.present({QStringLiteral("Done"), QStringLiteral("All saved."), {}, 0, -1, -1});
    box = nullptr;
    (void)QTest::qWaitFor([&] {
        const auto boxes = window.findChildren<QMessageBox*>();
        for (QMessageBox* b : boxes)
            if (b->isVisible())
                box = b;
        return box != nullptr;
    }, 2000);
    ASSERT_NE(box, nullptr);
    const QList<QPushButton*> buttons = buttonsLeftToRight(box);
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("OK"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(QCoro::waitFor(std::move(plain)), 0);
}

} // namespace
