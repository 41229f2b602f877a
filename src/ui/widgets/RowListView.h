#pragma once

#include "ui/widgets/RecycledCells.h"
#include "ui/widgets/RowListLayout.h"
#include "ui/widgets/VirtualScrollArea.h"

#include <functional>

// A scrolling list of rows of different heights that makes widgets only for the rows on
// screen (plus one spare) and hands them to other rows as it scrolls. The owner gives the row
// count, each row's height for a width, how to make a row widget and how to show a row in
// it. Heights are asked once per row and width; after a row changes height (it expanded),
// the owner calls invalidateRowHeights().
class RowListView : public VirtualScrollArea {
    Q_OBJECT
public:
    using RowFactory = std::function<QWidget*(QWidget* parent)>;
    using RowBinder = std::function<void(QWidget* row, int index)>;

    explicit RowListView(QWidget* parent = nullptr);
    ~RowListView() override;

    // Rebinds every visible row: the rows may now stand for other items.
    void setRowCount(int count);
    int rowCount() const { return m_rowCount; }
    void setRowHeightProvider(RowListLayout::HeightProvider provider);
    void setSpacing(int spacing);
    // Replacing the factory drops the rows it made.
    void setRowFactory(RowFactory factory);
    void setRowBinder(RowBinder binder);

    // Asks every row's height again and places the rows; rows keep their bindings.
    void invalidateRowHeights();
    void reloadVisible();
    void scrollToRow(int row);

    const RowListLayout& listLayout() const { return m_layout; }
    RowListLayout::Range visibleRows() const { return m_visible; }
    // The widget showing `row` now, or null when the row is not on screen.
    QWidget* rowWidget(int row) const;
    int liveRowCount() const { return m_rows.liveCount(); }

signals:
    void visibleRangeChanged();

protected:
    void layOut() override;
    int contentHeight() const override { return m_layout.contentHeight(); }
    int scrollStep() const override { return 20; }
    void place(Rebind rebind) override;

private:
    int m_rowCount = 0;
    int m_spacing = 0;
    RowListLayout::HeightProvider m_heightOf;
    RowListLayout m_layout;
    RecycledCells m_rows;
    RowBinder m_binder;
    RowListLayout::Range m_visible;
    // The most rows shown at once since the heights or the width last changed: spares are
    // kept up to it, so rows of mixed heights scrolling by neither make nor delete widgets.
    int m_mostVisible = 0;
};
