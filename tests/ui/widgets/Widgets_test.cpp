#include "ui/theme/Fonts.h"
#include "ui/widgets/FitLabel.h"
#include "ui/widgets/SheetDialog.h"
#include "ui/widgets/TapArea.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TapArea, isAnAccessibleButtonClickedThroughItsContent)
{
    QWidget window;
    auto* tap = new TapArea(&window);
    auto* layout = new QHBoxLayout(tap);
    auto* label = new QLabel(QStringLiteral("Open"), tap);
    layout->addWidget(label);
    tap->resize(tap->sizeHint().expandedTo(QSize(80, 30)));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(tap);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);

    QSignalSpy clicked(tap, &QAbstractButton::clicked);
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
    QPointer<SheetDialog> sheet = new SheetDialog(&window);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    sheet->open(); // returns at once: nothing spins a nested loop
    EXPECT_TRUE(sheet->isVisible());
    sheet->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
}

} // namespace
