/*
 * Builds alert boxes both through the awaitable presenter and directly with makeBox(), and checks
 * their text, size, button order and answers. With present() the box opens while the task is
 * pending; a test finds it, clicks or presses a key, then waits on the task for the index of the
 * chosen button. With makeBox() the test owns the box and can read its fonts and sizes without any
 * answer. Tests that depend on glyphs or title widths install the application font first.
 */
#include "ui/desktop/MessageBoxPresenter.h"
#include "ui/desktop/TitleBarFit.h"
#include "ui/theme/Fonts.h"

#include <QCoroTask>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Runs the event loop for up to two seconds until a message box below the window shows. Null means
// that there was none at the last lookup.
QMessageBox* openBox(QWidget& window)
{
    QMessageBox* box = nullptr;
    (void)QTest::qWaitFor([&] { return (box = window.findChild<QMessageBox*>()) && box->isVisible(); }, 2000);
    return box;
}

// Sorts by position, since a button box may arrange its buttons by role and platform, and child
// order says nothing about what the user sees. The box must be laid out first, or the x values
// mean nothing.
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
    // Both texts would pass for markup: a label left on automatic format would draw bold text and
    // a link instead of the characters.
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
    // The answer is the position in the request's button list, so "Keep" gives 2.
    EXPECT_EQ(QCoro::waitFor(std::move(task)), 2);
}

// Shapes the text as one line and returns the font's glyph numbers in order; a line given no width
// takes the whole text. Kerning moves glyphs but keeps their numbers, so comparing these lists
// reveals substitutions such as ligatures and not mere spacing.
QList<quint32> glyphsOf(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs += run.glyphIndexes();
    return glyphs;
}

// Names, file names and paths the alerts carry, as the user typed them: every one reads
// back as it is, never as markup, and a Latin text character for character (Inter draws
// "<-" and "->" as arrows: an exported folder named "<b>Ann<-b>" read "<b>Ann←b>").
TEST(MessageBoxPresenter, showsEveryTextAsItIs)
{
    Fonts::installApplicationFont();
    const QString texts[] = {
        QStringLiteral("<b>Ann</b>"),
        QStringLiteral("Exported 5 photo(s) of <b>Ann</b> to \"<b>Ann<-b> - Dec 18, 2026\"."),
        QStringLiteral("Tom &lt;3 -> <i>Trips & Co"),
        QStringLiteral("<img src=x>.png"),
        QStringLiteral("/home/ann/<a href='x'>photo</a>.jpg"),
    };
    QWidget window;
    for (const QString& text : texts) {
        // The box is a child of the window but owned here. Deleting it takes it off the window's
        // list of children, so the window does not delete it again.
        std::unique_ptr<QMessageBox> box(MessageBoxPresenter::makeBox({text, text, {}, 0, 0, -1}, &window));
        int shown = 0;
        for (QLabel* label : box->findChildren<QLabel*>()) {
            // A message box also has labels without text, such as the one for its icon.
            if (label->text().isEmpty())
                continue;
            ++shown;
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << text.toStdString();
            EXPECT_EQ(label->text(), text);
            ASSERT_EQ(QFontInfo(label->font()).family(), QStringLiteral("Inter"));
            QList<quint32> oneByOne;
            // Shaped alone, a character cannot merge with its neighbour, so if "<-" turned into an
            // arrow in the whole text, the two lists would differ. The loop walks UTF-16 units and
            // would split a surrogate pair, which is why the emoji is checked apart from these
            // texts.
            for (const QChar c : text)
                oneByOne += glyphsOf(QString(c), label->font());
            EXPECT_EQ(glyphsOf(text, label->font()), oneByOne) << text.toStdString();
        }
        // The title and the message, which were given the same text.
        EXPECT_EQ(shown, 2) << text.toStdString();
    }
    // Text that needs the font's substitutions keeps them: a family emoji stays one picture.
    const QString family = QStringLiteral("Ann \U0001F468\u200D\U0001F469\u200D\U0001F467");
    std::unique_ptr<QMessageBox> box(MessageBoxPresenter::makeBox({family, {}, {}, 0, 0, -1}, &window));
    // Qt's internal object name for the label that holds the main text.
    QLabel* title = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(title, nullptr);
    // Zero-width joiners tie the three emoji together, and it takes shaping to turn them into one
    // picture; without it they would be drawn separately.
    EXPECT_FALSE(title->font().styleStrategy() & QFont::PreferNoShaping);
}

// Lines `label`'s text takes at the width it was given.
int linesOf(const QLabel* label)
{
    const QFontMetrics metrics(label->font());
    // Only the width decides where lines wrap; the height is just a generous ceiling. The label
    // must already be laid out. A text 51 pixels high at a line spacing of 17 counts as 3 lines.
    const QRect laidOut = metrics.boundingRect(QRect(0, 0, label->contentsRect().width(), 100000),
                                               Qt::TextWordWrap, label->text());
    return laidOut.height() / metrics.lineSpacing();
}

// A desktop's title bar cuts a title that does not fit ("Merge in… rson 54?"), and a box as
// narrow as its message's longest word wraps a short alert into a column.
TEST(MessageBoxPresenter, fitsItsWholeTitleAndKeepsShortAlertsWide)
{
    Fonts::installApplicationFont();
    QWidget window;
    window.show();
    const QString message = QStringLiteral("Trelvane couldn\u2019t show \u201CIMG_2041.jpg\u201D: no file manager answered, "
                                           "and its folder couldn\u2019t be opened either.");
    const struct {
        QString title;
        bool wholeTitleFits;
    } cases[] = {
        {QStringLiteral("Done"), true},
        {QStringLiteral("Merge into Person 54?"), true},
        {QStringLiteral("Remove 12 photo(s)?"), true},
        {QStringLiteral("Export 1,240 photos of \u201CAnnabelle Katharina\u201D?"), true},
        // Wider than any screen allows: the box stays within it, its content whole.
        {QString(200, u'W'), false},
    };
    const int free = window.screen()->availableGeometry().width();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.left(40).toStdString());
        std::unique_ptr<QMessageBox> box(
            MessageBoxPresenter::makeBox({c.title, message, {QStringLiteral("Cancel"), QStringLiteral("OK")}, 1, 0, -1},
                                         &window));
        box->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        if (c.wholeTitleFits) {
            EXPECT_GE(box->width(), TitleBarFit::width(c.title));
        }
        // These limits hold for the 200-letter title too: no wider than the screen, yet no
        // narrower than the layout's minimum, so the title gives way and the content does not.
        EXPECT_LE(box->width(), free);
        EXPECT_GE(box->width(), box->layout()->totalMinimumSize().width()) << "nothing inside is cut";
        auto* info = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(info, nullptr);
        EXPECT_GE(info->contentsRect().width(), MessageBoxPresenter::minimumTextWidth);
        EXPECT_LE(linesOf(info), 3);
        box->close();
    }
}

TEST(MessageBoxPresenter, escapeAnswersTheCancelButtonAndNoButtonsMeansOk)
{
    QWidget window;
    window.show();
    MessageBoxPresenter presenter(&window);
    // The second of the trailing numbers is the index that Escape answers with, here 1 for
    // "Cancel".
    auto cancelled = presenter.present({QStringLiteral("Remove?"), {}, {QStringLiteral("Remove"), QStringLiteral("Cancel")}, 0, 1, -1});
    QMessageBox* box = openBox(window);
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(QCoro::waitFor(std::move(cancelled)), 1);

    // With no buttons listed, the box supplies a single one, and Return answers it with index 0.
    auto plain = presenter.present({QStringLiteral("Done"), QStringLiteral("All saved."), {}, 0, -1, -1});
    // The answered box may still be a child of the window, so only a visible one counts; the
    // cleared pointer keeps the old box from ending the wait.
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
