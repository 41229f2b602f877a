/*
 * Tests the text block at two levels. The static fit() turns a text, font, width and line limit
 * into the text to show, its line count and its height; the widget has to show that text and keep
 * its own height in step with it. A limit of 0 leaves the text whole, which also lets a test
 * measure how many lines a text would need.
 */
#include "ui/kit/ElidedTextBlock.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// One UTF-16 code unit, so the kept tail starts at the mark's index plus one.
const QChar ellipsis(0x2026);

QFont testFont()
{
    QFont font(QStringLiteral("Inter"));
    // A size in pixels keeps the measured widths independent of the screen's resolution.
    font.setPixelSize(13);
    return font;
}

QString longFileName()
{
    // 148 characters without a space, too long for the narrow widths used below. The two ends
    // differ, so a head and a tail can't be mistaken for each other.
    return QStringLiteral("IMG_") + QString(120, u'x') + QStringLiteral("_final_version_2024.HEIC");
}

} // namespace

TEST(ElidedTextBlockFit, leavesTextThatFitsAlone)
{
    const auto fit = ElidedTextBlock::fit(QStringLiteral("holiday.jpg"), testFont(), 300, 4);
    EXPECT_EQ(fit.text, "holiday.jpg");
    EXPECT_EQ(fit.lineCount, 1);
    EXPECT_GT(fit.height, 0);
}

TEST(ElidedTextBlockFit, breaksAWordWithoutSpacesAnywhere)
{
    const QString name = QString(60, u'a') + QStringLiteral(".jpg");
    const auto fit = ElidedTextBlock::fit(name, testFont(), 100, 0);
    // Line breaks inside the word must not add anything to the text itself.
    EXPECT_EQ(fit.text, name);
    EXPECT_GE(fit.lineCount, 3);
}

TEST(ElidedTextBlockFit, dropsTheMiddleToKeepBothEndsWithinTheLineLimit)
{
    const QString name = longFileName();
    for (int lines : {1, 2, 4}) {
        const auto fit = ElidedTextBlock::fit(name, testFont(), 120, lines);
        const qsizetype mark = fit.text.indexOf(ellipsis);
        // Fails both when nothing was dropped, where indexOf() gives -1, and when no head was
        // kept, where it gives 0.
        ASSERT_GT(mark, 0) << lines;
        EXPECT_TRUE(name.startsWith(fit.text.left(mark))) << lines;
        EXPECT_TRUE(name.endsWith(fit.text.mid(mark + 1))) << lines;
        // The ends are kept evenly: at most one character more at the head.
        const qsizetype head = mark;
        // With 21 code units and the mark at 10, the tail is 21 - 10 - 1 = 10, as long as the
        // head.
        const qsizetype tail = fit.text.size() - mark - 1;
        EXPECT_TRUE(head == tail || head == tail + 1) << lines;
        EXPECT_EQ(fit.lineCount, lines);
        // As much as fits: keeping one more character would need another line.
        const QString more = name.left(head + (head == tail ? 1 : 0)) + ellipsis
                             + name.right(tail + (head == tail ? 0 : 1));
        // From 10 and 10 kept characters the next candidate keeps 11 and 10; from 11 and 10 it
        // keeps 11 and 11. It is measured without a limit, so that it can't be shortened again.
        EXPECT_GT(ElidedTextBlock::fit(more, testFont(), 120, 0).lineCount, lines) << lines;
    }
}

TEST(ElidedTextBlockFit, neverSplitsACharacterMadeOfSeveralCodeUnits)
{
    QString name;
    for (int i = 0; i < 80; ++i)
        name += QStringLiteral("\U0001F600"); // a surrogate pair each
    for (int width : {40, 57, 90}) {
        const auto fit = ElidedTextBlock::fit(name, testFont(), width, 2);
        const qsizetype mark = fit.text.indexOf(ellipsis);
        ASSERT_GE(mark, 0);
        // Each character takes two code units, so an odd head or tail would hold half of one.
        EXPECT_EQ(mark % 2, 0) << width;
        EXPECT_EQ((fit.text.size() - mark - 1) % 2, 0) << width;
    }
}

TEST(ElidedTextBlock, showsTheFittedTextSelectableAndGrowsWithItsLines)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* block = new ElidedTextBlock({}, &window);
    block->setFont(testFont());
    block->setMaximumLines(3);
    layout->addWidget(block);
    // The stretch takes the spare height, so the block isn't pulled out to fill the window.
    layout->addStretch();
    window.resize(160, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    block->setText(QStringLiteral("short.png"));
    const int oneLine = block->heightForWidth(block->width());
    block->setText(longFileName());
    // The long name fills all three allowed lines. Two pixels of slack either way allow for
    // rounding: if one line is 16 high, 46 to 50 is accepted.
    EXPECT_GE(block->heightForWidth(block->width()), 3 * oneLine - 2);
    EXPECT_LE(block->heightForWidth(block->width()), 3 * oneLine + 2);
    // The layout applies the new height on a later turn of the event loop, so it has to be waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return block->height() == block->heightForWidth(block->width()); }, 2000))
        << block->height() << " " << block->heightForWidth(block->width());
    EXPECT_TRUE(block->shownText().contains(ellipsis));

    // A reader can select and copy what is shown.
    auto* view = block->findChild<QPlainTextEdit*>();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), block->shownText());
    // ...but not change it.
    QTest::keyClicks(view, QStringLiteral("zz"));
    // The file name has no "z", so a "zz" could only come from the typing.
    EXPECT_FALSE(block->shownText().contains(QStringLiteral("zz")));

    // Wider, it needs no elision at all.
    window.resize(2000, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return block->shownText() == longFileName(); }, 2000))
        << block->shownText().toStdString();
}

// Answers about a width are kept between layout passes: each change that alters them must
// be seen at once, at the same width.
TEST(ElidedTextBlock, heightForWidthFollowsTextFontAndLineLimit)
{
    ElidedTextBlock block;
    block.setFont(testFont());
    const int width = 160;
    block.setText(QStringLiteral("short.png"));
    const int oneLine = block.heightForWidth(width);
    const QSize shortHint = block.sizeHint();

    block.setText(longFileName());
    // No maximum has been set yet, so this is the height of the whole name.
    const int unlimited = block.heightForWidth(width);
    EXPECT_GT(unlimited, 3 * oneLine) << "the new text, not the kept answer for the old one";
    EXPECT_GT(block.sizeHint().width(), shortHint.width());

    block.setMaximumLines(2);
    EXPECT_LT(block.heightForWidth(width), unlimited);
    EXPECT_LE(block.heightForWidth(width), 2 * oneLine + 2);

    QFont larger = testFont();
    larger.setPixelSize(26);
    // Measured again under the limit of two lines, so that the comparison below differs in the
    // font alone.
    const int atSmallFont = block.heightForWidth(width);
    block.setFont(larger);
    EXPECT_GT(block.heightForWidth(width), atSmallFont);
}
