/*
 * Drives a rename sheet with synthetic key presses and clicks and checks what it reports: a
 * trimmed name through saved, or a rejection, not both. Each test builds an OpenSheet, which puts
 * the sheet on a shown window and records both signals from before it opens. The name goes in
 * through nameField(), and the two spies and the sheet's visibility then tell how it ended.
 */
#include "people/RenamePersonSheet.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// window stays declared ahead of sheet because members are built in declaration order and the
// sheet takes its address as parent. The spies come last, since they need the finished sheet, and
// are destroyed first.
struct OpenSheet {
    explicit OpenSheet(const QString& name)
        : sheet(new RenamePersonSheet(name, &window))
        , saved(sheet, &RenamePersonSheet::saved)
        , rejected(sheet, &QDialog::rejected)
    {
        window.resize(400, 300);
        window.show();
        sheet->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
    }
    QWidget window;
    RenamePersonSheet* sheet;
    QSignalSpy saved;
    QSignalSpy rejected;
};

} // namespace

TEST(RenamePersonSheetTest, OpensWithTheCurrentNameFocused)
{
    OpenSheet open(QStringLiteral("Person 4"));
    EXPECT_EQ(open.sheet->nameField()->text(), "Person 4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.sheet->nameField()->hasFocus(); }));
    EXPECT_EQ(open.sheet->width(), 320);
}

TEST(RenamePersonSheetTest, ReturnSavesTheTrimmedNameOnceOrNothingWhenBlank)
{
    const struct {
        QString typed;
        // Empty means that Return must save nothing and leave the sheet open.
        std::optional<QString> saved;
    } cases[] = {
        {QStringLiteral("  Anna  Lee \n"), QStringLiteral("Anna  Lee")},
        {QStringLiteral("Person 4"), QStringLiteral("Person 4")},
        {QStringLiteral(" \t\n "), std::nullopt},
        {QStringLiteral(""), std::nullopt},
    };
    for (const auto& c : cases) {
        OpenSheet open(QStringLiteral("Person 4"));
        open.sheet->nameField()->setText(c.typed);
        EXPECT_EQ(open.sheet->saveButton()->isEnabled(), c.saved.has_value()) << c.typed.toStdString();
        QTest::keyClick(open.sheet->nameField(), Qt::Key_Return);
        if (c.saved) {
            // Fatal, because the next line indexes the first recorded signal.
            ASSERT_EQ(open.saved.count(), 1) << c.typed.toStdString();
            EXPECT_EQ(open.saved.at(0).at(0).toString(), *c.saved);
            EXPECT_FALSE(open.sheet->isVisible());
        } else {
            EXPECT_EQ(open.saved.count(), 0) << c.typed.toStdString();
            EXPECT_TRUE(open.sheet->isVisible());
        }
        EXPECT_EQ(open.rejected.count(), 0);
    }
}

TEST(RenamePersonSheetTest, EscapeAndCancelOnlyCancel)
{
    for (const bool escape : {true, false}) {
        OpenSheet open(QStringLiteral("Bo"));
        open.sheet->nameField()->setText(QStringLiteral("Changed"));
        if (escape)
            QTest::keyClick(open.sheet->nameField(), Qt::Key_Escape);
        else
            QTest::mouseClick(open.sheet->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(open.rejected.count(), 1);
        EXPECT_EQ(open.saved.count(), 0);
    }
}

// 200 characters: more than any name a person uses; a stored name of any length opens cut
// to that, whole characters only, and typing stops there.
TEST(RenamePersonSheetTest, TheFieldTakesAtMostTwoHundredCharacters)
{
    const QString face = QStringLiteral("\U0001F600");
    // The emoji is two UTF-16 units, so 199 + 2 = 201 passes the limit by one; cutting before it
    // leaves 199 rather than half a surrogate pair.
    const QString stored = QString(199, u'a') + face + QString(5'000'000, u'b');
    OpenSheet open(stored);
    QLineEdit* field = open.sheet->nameField();
    EXPECT_EQ(field->maxLength(), 200);
    EXPECT_EQ(field->text(), QString(199, u'a')) << "the emoji would be split at 200";

    field->setText(QString(199, u'c'));
    field->setCursorPosition(199);
    // From 199 characters, d makes 200 and e is refused.
    QTest::keyClicks(field, QStringLiteral("de"));
    EXPECT_EQ(field->text(), QString(199, u'c') + u'd');
}
