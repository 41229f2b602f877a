/*
 * Exercises small widgets and text helpers one at a time: a clickable area, two labels that fit
 * text to a width, a dialog that deletes itself, a slider inside a scrolling page, and the cutting
 * of strings between characters. Static functions such as FitLabel::fit() and
 * ElidedLabel::elided() are measured against font metrics without a window. Behaviour that depends
 * on clicks, focus or layout gets a shown window, with a wait for exposure or activation where the
 * input relies on it.
 */
#include "platform/core/TextCut.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/FitLabel.h"
#include "ui/widgets/PageSlider.h"
#include "ui/widgets/SheetDialog.h"
#include "ui/widgets/TapArea.h"
#include "ui/WheelTurn.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(TapArea, isAnAccessibleButtonClickedThroughItsContent)
{
    QWidget window;
    auto* tap = new TapArea(&window);
    auto* layout = new QHBoxLayout(tap);
    auto* label = new QLabel(QStringLiteral("Open"), tap);
    layout->addWidget(label);
    // No layout manages the area inside the window, so its size is set by hand, at least 80 x 30.
    tap->resize(tap->sizeHint().expandedTo(QSize(80, 30)));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(tap);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);

    QSignalSpy clicked(tap, &QAbstractButton::clicked);
    // The press lands on the child label, yet the button around it has to report the click.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    tap->setFocus();
    QTest::keyClick(tap, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2);
    tap->setEnabled(false);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 2);
}

TEST(FitLabel, shrinksToTheMinimumScaleBeforeEliding)
{
    const QFont font = Fonts::system(20);
    const QString text = QStringLiteral("+44 20 7946 0958");
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);

    // A 20-pixel font at a minimum scale of 0.8 may shrink to 16. At 0.9 of the natural width
    // about 18 pixels fit, so the text stays whole. At half the width even 16 is too wide: the
    // size stops there and the end of the text gives way to an ellipsis.
    const FitLabel::Fit roomy = FitLabel::fit(text, font, natural + 5, 0.8);
    EXPECT_EQ(roomy.font.pixelSize(), 20);
    EXPECT_EQ(roomy.text, text);

    const FitLabel::Fit tight = FitLabel::fit(text, font, natural * 0.9, 0.8);
    EXPECT_LT(tight.font.pixelSize(), 20);
    EXPECT_GE(tight.font.pixelSize(), 16);
    EXPECT_EQ(tight.text, text);
    EXPECT_LE(QFontMetricsF(tight.font).horizontalAdvance(tight.text), natural * 0.9);

    const FitLabel::Fit cramped = FitLabel::fit(text, font, natural * 0.5, 0.8);
    EXPECT_EQ(cramped.font.pixelSize(), 16);
    EXPECT_NE(cramped.text, text);
    EXPECT_TRUE(cramped.text.endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(cramped.font).horizontalAdvance(cramped.text), natural * 0.5);
}

TEST(SheetDialog, opensWindowModalWithoutBlockingAndDeletesItselfOnClose)
{
    QWidget window;
    window.show();
    // QPointer turns null when the dialog is destroyed, so the end of the test can ask about it
    // without touching a deleted object.
    QPointer<SheetDialog> sheet = new SheetDialog(&window);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    sheet->open(); // returns at once: nothing spins a nested loop
    EXPECT_TRUE(sheet->isVisible());
    sheet->reject();
    // Deferred deletion waits for an event loop, and none is running here, so the test delivers
    // the event itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
}

TEST(TextCut, CutsBetweenWholeCharactersAndMarksTheCut)
{
    const QString face = QStringLiteral("\U0001F600");          // two UTF-16 units
    const QString accented = QStringLiteral("e\u0301");          // e and a combining accent
    const struct {
        QString text;
        // Counted in UTF-16 units. "ab" plus the emoji is 4 units, and a limit of 3 would split
        // its surrogate pair, so the cut falls back to "ab". The accented e is likewise dropped as
        // a whole at 3 and kept as a whole at 4.
        qsizetype maximum;
        QString cut;
    } cases[] = {
        {QStringLiteral("Ann"), 3, QStringLiteral("Ann")},
        {QStringLiteral("Anna"), 3, QStringLiteral("Ann")},
        {QStringLiteral("ab") + face, 3, QStringLiteral("ab")},
        {QStringLiteral("ab") + accented, 3, QStringLiteral("ab")},
        {QStringLiteral("ab") + accented + QStringLiteral("x"), 4, QStringLiteral("ab") + accented},
        {QStringLiteral("abc"), 0, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cutText(c.text, c.maximum), c.cut) << c.text.toStdString() << " " << c.maximum;
        // The ellipsis comes on top of the limit: "Anna" at 3 becomes "Ann" plus the mark, four
        // units in all. Text that fits gets no mark.
        EXPECT_EQ(cappedText(c.text, c.maximum), c.text.size() <= c.maximum ? c.text : c.cut + QChar(0x2026))
            << c.text.toStdString();
    }
}

// Scrolling past a setting never changes it: the wheel moves a slider only once it is picked.
TEST(PageSlider, takesTheWheelOnlyWhenFocusedAndOtherwiseScrollsThePage)
{
    QScrollArea area;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* slider = new PageSlider(Qt::Horizontal, page);
    auto* other = new QLabel(QStringLiteral("elsewhere"), page);
    other->setFocusPolicy(Qt::StrongFocus);
    slider->setRange(0, 100);
    // Mid-range, so a wheel turn in either direction can change the value.
    slider->setValue(50);
    column->addWidget(other);
    // The space above and below the slider makes the page taller than the 400-pixel area, so it
    // has room to scroll while the slider is in view.
    column->addSpacing(600);
    column->addWidget(slider);
    column->addSpacing(600);
    area.setWidget(page);
    area.setWidgetResizable(true);
    area.resize(300, 400);
    area.show();
    QApplication::setActiveWindow(&area);
    // A widget has keyboard focus only in the active window, and the cases below depend on
    // hasFocus().
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    area.ensureWidgetVisible(slider);
    EXPECT_EQ(slider->focusPolicy(), Qt::StrongFocus) << "the wheel alone never picks it";

    // The last case repeats the first, to check that a slider which once had the focus gives up
    // the wheel again on losing it.
    const struct {
        bool focused;
        bool movesSlider;
    } cases[] = {{false, false}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        (c.focused ? static_cast<QWidget*>(slider) : other)->setFocus();
        ASSERT_EQ(slider->hasFocus(), c.focused);
        const int page = area.verticalScrollBar()->value();
        const int value = slider->value();
        turnWheel(slider, -1);
        EXPECT_EQ(slider->value() != value, c.movesSlider) << c.focused;
        // One turn moves either the slider or the page, not both and not neither.
        EXPECT_EQ(area.verticalScrollBar()->value() != page, !c.movesSlider) << c.focused;
    }
}

TEST(ElidedLabel, keepsTheWholeTextAndDrawsOnlyItsStartCutToTheWidth)
{
    const QFont font = Fonts::system(13);
    const QFontMetricsF metrics(font);
    EXPECT_EQ(ElidedLabel::elided(QStringLiteral("Ann"), font, 200), QStringLiteral("Ann"));
    EXPECT_EQ(ElidedLabel::elided(QStringLiteral("Ann\nLee"), font, 200), QStringLiteral("Ann Lee"));

    // However long the text, what is laid out is bounded by the width.
    const QString huge = QStringLiteral("Ann ") + QString(5'000'000, u'i');
    for (const qreal width : {0.0, 1.0, 40.0, 180.0}) {
        const QString shown = ElidedLabel::elided(huge, font, width);
        // At width 40, at most 57 of the five million characters may be left.
        EXPECT_LE(shown.size(), qsizetype(width) + 17) << width;
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << width;
        // At 0 and 1 pixels there is no room for the opening letters and the mark, so only the two
        // bounds apply.
        if (width >= 40) {
            EXPECT_TRUE(shown.startsWith(QStringLiteral("Ann ")) && shown.endsWith(QChar(0x2026))) << width;
        }
    }

    QWidget window;
    auto* label = new ElidedLabel(&window);
    label->setFont(font);
    label->setText(huge);
    EXPECT_EQ(label->text(), huge);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_LE(label->sizeHint().width(), 2000);
    // A zero minimum lets a layout squeeze the label to any width, whatever the length of its
    // text.
    EXPECT_EQ(label->minimumSizeHint().width(), 0);
    label->resize(120, label->sizeHint().height());
    window.show();
    EXPECT_EQ(label->shownText(), ElidedLabel::elided(huge, font, 120));
}

} // namespace
