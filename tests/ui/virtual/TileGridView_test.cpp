/*
 * Drives a real, shown tile grid through scrolling, resizing, hiding and data changes, and checks
 * which cells it creates, binds and places. The fixture's factory and binder count their calls and
 * write "section:item" into each label, so a test can tell reuse from creation and compare a
 * cell's text with its index. Tests typically set sections, call show(), zero the bind count and
 * act on the view, then let expectCellsMatchTheLayout() compare the widgets with the layout's own
 * answer for that scroll position.
 */
#include "TileIndexPrinter.h"
#include "ui/widgets/TileGridView.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// The colon is more than decoration: the checks below use it to tell cell labels from header
// labels, so {0, 5} becomes "0:5" and no section title in these tests may contain one.
QString textOf(TileIndex index)
{
    return QStringLiteral("%1:%2").arg(index.section).arg(index.item);
}

// A grid whose cells are labels naming the item they were last bound to.
class TileGridViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // At 430 pixels, four 100-pixel columns with three 10-pixel gaps fit exactly. A visible
        // scroll bar could take width from the viewport and drop the grid to three columns, so it
        // is switched off.
        view.resize(430, 300);
        view.setMinimumTileWidth(100);
        view.setSpacing(10);
        view.setHeaderHeight(30);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setCellFactory([this](QWidget* parent) {
            ++made;
            return new QLabel(parent);
        });
        view.setCellBinder([this](QWidget* cell, TileIndex index) {
            ++binds;
            // The cast relies on the factory above making nothing but labels.
            static_cast<QLabel*>(cell)->setText(textOf(index));
        });
    }

    void show()
    {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Every item on screen has a shown cell that names it, at the layout's place; no other
    // cell is shown.
    void expectCellsMatchTheLayout()
    {
        const int top = view.verticalScrollBar()->value();
        const QList<TileIndex> visible = view.visibleItems();
        EXPECT_EQ(visible, view.gridLayout().visible(top, view.viewport()->height()).items);
        for (const TileIndex& index : visible) {
            auto* cell = qobject_cast<QLabel*>(view.cellFor(index));
            ASSERT_NE(cell, nullptr) << textOf(index).toStdString();
            EXPECT_EQ(cell->text(), textOf(index));
            EXPECT_FALSE(cell->isHidden());
            // Layout rectangles are in content coordinates; subtracting the scroll position gives
            // viewport ones. A tile at y 330 with the bar at 115 sits at 215.
            EXPECT_EQ(cell->geometry(), view.gridLayout().itemRect(index).translated(0, -top));
        }
        // Counting from the widget side catches what the loop above cannot: a reused cell left
        // showing after its item has gone. Headers can be labels in the same viewport, hence the
        // colon test.
        int shown = 0;
        for (QLabel* label : view.viewport()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            shown += !label->isHidden() && label->text().contains(':');
        EXPECT_EQ(shown, visible.size());
    }

    TileGridView view;
    // Factory calls over the whole test; unlike binds, it is not reset.
    int made = 0;
    int binds = 0;
};

TEST_F(TileGridViewTest, bindsTheVisibleTilesInPlace)
{
    view.setSections({{"First", 7}, {"Second", 20}});
    show();
    EXPECT_EQ(view.gridLayout().columns(), 4);
    EXPECT_EQ(view.visibleItems().first(), TileIndex({0, 0}));
    expectCellsMatchTheLayout();
    // Exactly one bind per tile: the first show must not bind the same cell twice.
    EXPECT_EQ(binds, view.visibleItems().size());
}

TEST_F(TileGridViewTest, cellsStayBoundedWhileScrollingAHundredThousandItems)
{
    QList<TileSection> sections;
    // Lengths run from 100 to 233, so sections end in rows of differing fill.
    for (int s = 0; s < 600; ++s)
        sections.append({QStringLiteral("Section %1").arg(s), 100 + (s * 37) % 134});
    int total = 0;
    for (const TileSection& section : sections)
        total += section.count;
    // The last section absorbs the difference, making the total exactly 100,000; the assertion
    // makes sure that this leaves it with items.
    sections.last().count += 100'000 - total;
    ASSERT_GT(sections.last().count, 0);
    view.setSections(sections);
    show();

    const int height = view.viewport()->height();
    // One row more than a viewport can show is allowed for spare cells.
    const int bound = view.gridLayout().maximumVisibleItems(height) + view.gridLayout().columns();
    QScrollBar* bar = view.verticalScrollBar();
    int steps = 0;
    // The cheap bound is checked at each step, the full comparison, which walks the viewport's
    // children, at every 97th.
    auto check = [&] {
        ++steps;
        ASSERT_LE(view.liveCellCount(), bound);
        if (steps % 97 == 0)
            expectCellsMatchTheLayout();
    };
    while (bar->value() < bar->maximum()) {
        // setValue() clamps to the range, so the last step lands on the maximum and ends the loop.
        bar->setValue(bar->value() + height);
        check();
    }
    EXPECT_EQ(view.visibleItems().last(), TileIndex({599, sections.last().count - 1}));
    expectCellsMatchTheLayout();
    while (bar->value() > 0) {
        bar->setValue(bar->value() - height);
        check();
    }
    expectCellsMatchTheLayout();
    // Makes sure the passes were long enough to say something about reuse.
    EXPECT_GT(steps, 1000);
    // Cells are reused, not remade, as sections of different lengths pass by.
    EXPECT_LE(made, bound);
}

TEST_F(TileGridViewTest, scrollingBindsOnlyTheTilesThatComeIntoView)
{
    view.setSections({{"", 400}});
    show();
    // The empty title leaves out the header, so rows start at 0. With square 100-pixel tiles the
    // pitch is 110 and rows begin at 0, 110, 220 and 330. At 5 the same three rows show; at 115
    // row 0 is gone and row 3 has come in, which costs one row of binds.
    const int pitch = view.gridLayout().rowPitch();
    binds = 0;
    view.verticalScrollBar()->setValue(5);
    EXPECT_EQ(binds, 0);
    view.verticalScrollBar()->setValue(5 + pitch);
    EXPECT_EQ(binds, view.gridLayout().columns());
    expectCellsMatchTheLayout();
}

TEST_F(TileGridViewTest, rebindsOnDataChangeAndReload)
{
    view.setSections({{"A", 30}});
    show();
    binds = 0;
    view.reloadVisible();
    EXPECT_EQ(binds, view.visibleItems().size());

    binds = 0;
    view.setSections({{"", 2}, {"B", 1}});
    EXPECT_EQ(view.visibleItems(), QList<TileIndex>({{0, 0}, {0, 1}, {1, 0}}));
    EXPECT_EQ(binds, 3);
    // This item was on screen before the sections shrank; its old cell must not be found under an
    // index that no longer exists.
    EXPECT_EQ(view.cellFor({0, 5}), nullptr);
    expectCellsMatchTheLayout();

    view.setSections({});
    EXPECT_TRUE(view.visibleItems().isEmpty());
    expectCellsMatchTheLayout();
}

TEST_F(TileGridViewTest, changesWhileHiddenAreBoundOnShow)
{
    view.setSections({{"A", 30}});
    show();
    view.hide();
    binds = 0;
    view.setSections({{"B", 3}});
    // Two changes while hidden must cost one bind per tile at the next show, not two.
    view.reloadVisible();
    EXPECT_EQ(binds, 0);
    show();
    EXPECT_EQ(binds, 3);
    expectCellsMatchTheLayout();
}

TEST_F(TileGridViewTest, resizingChangesColumnsAndKeepsCellsInPlace)
{
    view.setSections({{"A", 50}});
    show();
    view.verticalScrollBar()->setValue(150);
    // (230 + 10) / 110 gives 2 columns; the later width gives (900 + 10) / 110, so 8.
    view.resize(230, 500);
    EXPECT_EQ(view.gridLayout().columns(), 2);
    expectCellsMatchTheLayout();
    view.resize(900, 200);
    EXPECT_EQ(view.gridLayout().columns(), 8);
    expectCellsMatchTheLayout();
    EXPECT_LE(view.verticalScrollBar()->maximum(), view.gridLayout().contentHeight() - 200);
}

TEST_F(TileGridViewTest, fixedHeightAndListMode)
{
    view.setSections({{"", 10}});
    view.setTileHeight(40);
    show();
    EXPECT_EQ(view.cellFor({0, 0})->height(), 40);
    EXPECT_EQ(view.cellFor({0, 0})->width(), view.gridLayout().tileWidth());

    view.setListMode(true, 24);
    EXPECT_EQ(view.gridLayout().columns(), 1);
    // The second row starts one 24-pixel row and one 10-pixel gap down, at 34.
    EXPECT_EQ(view.cellFor({0, 1})->geometry(), QRect(0, 34, view.viewport()->width(), 24));
    expectCellsMatchTheLayout();
}

TEST_F(TileGridViewTest, headersShowTitlesOrTheOwnersWidgets)
{
    view.setSections({{"Spring", 2}, {"Summer", 2}});
    show();
    auto headerTexts = [this] {
        QStringList texts;
        for (QLabel* label : view.viewport()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (!label->isHidden() && !label->text().contains(':'))
                texts.append(label->text());
        texts.sort();
        return texts;
    };
    EXPECT_EQ(headerTexts(), QStringList({"Spring", "Summer"}));

    QList<int> bound;
    view.setHeaderFactory([](QWidget* parent) { return new QLabel(parent); });
    view.setHeaderBinder([&](QWidget* header, int section) {
        bound.append(section);
        static_cast<QLabel*>(header)->setText(QStringLiteral("Header %1").arg(section));
    });
    EXPECT_EQ(headerTexts(), QStringList({"Header 0", "Header 1"}));
    // The order of header binds is left open; after sorting, the check is that each was bound
    // exactly once.
    std::sort(bound.begin(), bound.end());
    EXPECT_EQ(bound, QList<int>({0, 1}));

    view.setShowsHeaders(false);
    EXPECT_TRUE(headerTexts().isEmpty());
    EXPECT_EQ(view.cellFor({0, 0})->y(), 0);
}

TEST_F(TileGridViewTest, keyboardWheelAndScrollToItemMoveTheView)
{
    view.setSections({{"A", 200}, {"B", 200}});
    show();
    QScrollBar* bar = view.verticalScrollBar();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), view.viewport()->height());
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(bar->value(), view.viewport()->height() - bar->singleStep());

    const int before = bar->value();
    // An angle delta of -120 is one notch of a common wheel, scrolling down. It is sent to the
    // viewport, where a scroll area gets its wheel events.
    QWheelEvent wheel(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_GT(bar->value(), before);

    QSignalSpy changed(&view, &TileGridView::visibleRangeChanged);
    view.scrollToItem({1, 150});
    EXPECT_GE(changed.count(), 1);
    QWidget* cell = view.cellFor({1, 150});
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(view.viewport()->rect().contains(cell->geometry()));
    expectCellsMatchTheLayout();
}

TEST_F(TileGridViewTest, scrollToItemBeforeShowingAppliesOnShow)
{
    view.setSections({{"A", 500}});
    // The request has to be remembered until the view is shown, since the tile must already be in
    // view afterwards with no second call.
    view.scrollToItem({0, 480});
    show();
    QWidget* cell = view.cellFor({0, 480});
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(view.viewport()->rect().contains(cell->geometry()));
}

} // namespace
