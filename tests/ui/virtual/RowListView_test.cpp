/*
 * Checks that a scrolling list keeps the right row widgets in the right places while it creates
 * only a few of them. The fixture supplies heights from a table, makes labels as rows and counts
 * bindings, so a test can tell a moved row from a rebound one. After each change a shared check
 * compares the widgets on screen with the list's own layout and scroll position. The height table
 * must be changed before the view is told, because the view reads heights through it.
 */
#include "ui/widgets/RowListView.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A list whose rows are labels naming the row they were last bound to; row heights come
// from a table the test can change.
class RowListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(300, 200);
        // Keeps a scroll bar from taking viewport width; its value and range still work while it
        // is hidden.
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setRowHeightProvider([this](int row, int width) {
            lastWidth = width;
            // Throws if the view asks for a row beyond the table.
            return heights.at(row);
        });
        view.setRowFactory([](QWidget* parent) { return new QLabel(parent); });
        view.setRowBinder([this](QWidget* row, int index) {
            ++binds;
            static_cast<QLabel*>(row)->setText(QString::number(index));
        });
    }

    void show(int rows)
    {
        heights.resize(rows);
        // Heights lie between 20 and 64 and follow from the row number: 20, 51, 37 for the first
        // three.
        for (int row = 0; row < rows; ++row)
            heights[row] = 20 + (row * 31) % 45;
        view.setRowCount(rows);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    void expectRowsMatchTheLayout()
    {
        const int top = view.verticalScrollBar()->value();
        const RowListLayout::Range range = view.visibleRows();
        EXPECT_EQ(range, view.listLayout().visibleRows(top, view.viewport()->height()));
        for (int row = range.first; row < range.end; ++row) {
            auto* label = qobject_cast<QLabel*>(view.rowWidget(row));
            ASSERT_NE(label, nullptr) << row;
            EXPECT_EQ(label->text(), QString::number(row));
            EXPECT_FALSE(label->isHidden());
            // The layout counts from the top of the content and the widgets from the top of the
            // viewport, so the scroll value is subtracted.
            EXPECT_EQ(label->geometry(), view.listLayout().rowRect(row).translated(0, -top));
        }
        // Counts the labels not hidden, so a spare row left showing outside the visible range is
        // caught.
        int shown = 0;
        for (QLabel* label : view.viewport()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            shown += !label->isHidden();
        EXPECT_EQ(shown, range.end - range.first);
    }

    RowListView view;
    std::vector<int> heights;
    int binds = 0;
    int lastWidth = -1;
};

TEST_F(RowListViewTest, placesRowsOfDifferentHeights)
{
    show(50);
    EXPECT_EQ(lastWidth, view.viewport()->width());
    EXPECT_EQ(view.visibleRows().first, 0);
    expectRowsMatchTheLayout();
    // The range starts at row 0, so its end is also the number of visible rows, each bound once.
    EXPECT_EQ(binds, view.visibleRows().end);
}

TEST_F(RowListViewTest, rowsStayBoundedWhileScrollingAHundredThousandRows)
{
    show(100'000);
    QScrollBar* bar = view.verticalScrollBar();
    // No row is lower than 20, so a viewport of 200 shows about ten, and three more are allowed
    // for cut-off rows at the edges and spares.
    const int bound = view.viewport()->height() / 20 + 3;
    int steps = 0;
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + view.viewport()->height() / 2);
        ASSERT_LE(view.liveRowCount(), bound);
        // The full check runs only now and then, as the walk takes many thousands of steps.
        if (++steps % 500 == 0)
            expectRowsMatchTheLayout();
    }
    EXPECT_EQ(view.visibleRows().end, 100'000);
    expectRowsMatchTheLayout();
}

TEST_F(RowListViewTest, anExpandedRowPushesTheOthersDownWithoutRebinding)
{
    show(30);
    const int secondTop = view.rowWidget(1)->y();
    binds = 0;
    // Row 0 grows from 20 to 45, which must move row 1 down by the same 25.
    heights[0] += 25;
    view.invalidateRowHeights();
    EXPECT_EQ(view.rowWidget(0)->height(), heights[0]);
    EXPECT_EQ(view.rowWidget(1)->y(), secondTop + 25);
    EXPECT_EQ(binds, 0);
    expectRowsMatchTheLayout();

    // Shrunk again, it lets more rows in: only those are bound.
    const int shownBefore = view.visibleRows().end;
    heights[0] = 1;
    view.invalidateRowHeights();
    EXPECT_GT(view.visibleRows().end, shownBefore);
    // Rows already on screen keep their binding, so the count equals the number of rows that came
    // in at the bottom.
    EXPECT_EQ(binds, view.visibleRows().end - shownBefore);
    expectRowsMatchTheLayout();
}

TEST_F(RowListViewTest, newCountsAndReloadsRebindEveryVisibleRow)
{
    show(40);
    binds = 0;
    view.reloadVisible();
    EXPECT_EQ(binds, view.visibleRows().end - view.visibleRows().first);

    binds = 0;
    // The table shrinks first, so a lookup of a removed row would throw. The two rows left take 20
    // and 51 pixels and both fit.
    heights.resize(2);
    view.setRowCount(2);
    EXPECT_EQ(view.visibleRows(), RowListLayout::Range({0, 2}));
    EXPECT_EQ(binds, 2);
    EXPECT_EQ(view.rowWidget(5), nullptr);
    expectRowsMatchTheLayout();
}

TEST_F(RowListViewTest, widthChangesAskTheHeightsAgain)
{
    show(20);
    view.resize(180, 200);
    // The height function receives the new width, since row heights may depend on it.
    EXPECT_EQ(lastWidth, view.viewport()->width());
    expectRowsMatchTheLayout();
}

TEST_F(RowListViewTest, scrollToRowAndKeyboard)
{
    show(500);
    QSignalSpy changed(&view, &RowListView::visibleRangeChanged);
    view.scrollToRow(321);
    // The jump is one change of range, not one signal for each row passed.
    EXPECT_EQ(changed.count(), 1);
    ASSERT_NE(view.rowWidget(321), nullptr);
    EXPECT_TRUE(view.viewport()->rect().contains(view.rowWidget(321)->geometry()));

    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.visibleRows().end, 500);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(view.visibleRows().first, 0);
    // Starts from the top after Home, so the scroll value equals exactly one step.
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->singleStep());
    expectRowsMatchTheLayout();
}

} // namespace
