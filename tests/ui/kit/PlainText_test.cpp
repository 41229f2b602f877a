/*
 * Sends names holding markup, entities, ampersands and line breaks through plainToolTip and
 * plainMenuText and checks that Qt still displays them literally. Tooltips are read back from the
 * live tip window, menu entries from the text of the added action. Both tests walk the same list,
 * so a tricky name added there is checked in both places.
 */
#include "ui/ShownText.h"
#include "ui/kit/PlainText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolTip>

namespace {

// Names as users give them and files as they are named.
const QStringList userTexts{
    QStringLiteral("<b>Ann</b>"),
    QStringLiteral("Tom &lt;3"),
    QStringLiteral("<img src=x>.jpg"),
    QStringLiteral("Trips & Friends"),
    QStringLiteral("Ann\nand <i>Bo</i>"),
    QStringLiteral("plain name.jpg"),
};

// The tooltip Qt really shows, read off its own label.
TEST(PlainText, toolTipsShowTheTextAsItIs)
{
    QWidget anchor;
    anchor.resize(100, 40);
    anchor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor));
    for (const QString& text : userTexts) {
        QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), plainToolTip(text), &anchor);
        QLabel* tip = nullptr;
        // QToolTip gives no access to its window, so it is searched for by class name among the
        // top-level widgets.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = qobject_cast<QLabel*>(widget);
        ASSERT_NE(tip, nullptr) << text.toStdString();
        EXPECT_EQ(shownText(*tip), text);
        QToolTip::hideText();
    }
    EXPECT_EQ(plainToolTip(QStringLiteral("plain name.jpg")), QStringLiteral("plain name.jpg"))
        << "text Qt shows as it is stays untouched";
}

TEST(PlainText, menuEntriesShowTheTextAsItIs)
{
    QMenu menu;
    for (const QString& text : userTexts + QStringList{QStringLiteral("Tab\there"), QStringLiteral("ends in &")}) {
        const QAction* entry = menu.addAction(plainMenuText(text));
        QString expected = text;
        // Qt menus treat a tab as the start of the shortcut column, so "Tab\there" must read "Tab
        // here".
        expected.replace(u'\t', u' ');
        EXPECT_EQ(shownMenuText(entry->text()), expected) << text.toStdString();
    }
}

} // namespace
