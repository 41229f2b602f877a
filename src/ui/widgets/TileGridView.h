#pragma once

#include "ui/widgets/RecycledCells.h"
#include "ui/widgets/TileGridLayout.h"
#include "ui/widgets/VirtualScrollArea.h"

#include <functional>
#include <optional>

// A scrolling grid of tiles in sections that makes widgets only for what is on screen.
// The owner says how many tiles each section holds, how to make a cell and how to show an
// item in it; the view lays the tiles out (columns adapt to the width), makes cells for the
// visible rows plus one spare row, and hands them to new items as it scrolls. Binding is
// the only way a cell learns its item: it happens when a cell comes on screen, and for every
// visible cell after setSections(), setCellBinder() or reloadVisible(). A cell already has
// its size when it is bound.
class TileGridView : public VirtualScrollArea {
    Q_OBJECT
public:
    using CellFactory = std::function<QWidget*(QWidget* parent)>;
    using CellBinder = std::function<void(QWidget* cell, TileIndex index)>;
    using HeaderBinder = std::function<void(QWidget* header, int section)>;

    explicit TileGridView(QWidget* parent = nullptr);
    ~TileGridView() override;

    void setSections(QList<TileSection> sections);
    const QList<TileSection>& sections() const { return m_sections; }

    void setShowsHeaders(bool shows);
    void setMinimumTileWidth(int width);
    void setSpacing(int spacing);
    // Room around the whole grid.
    void setContentPadding(int padding);
    // nullopt: tiles are as tall as they are wide.
    void setTileHeight(std::optional<int> height);
    // Square tiles grow by this much for a caption below the picture.
    void setCaptionHeight(int height);
    // One column of rows `rowHeight` tall instead of the grid.
    void setListMode(bool on, int rowHeight);
    void setHeaderHeight(int height);

    // Replacing a factory drops the cells it made.
    void setCellFactory(CellFactory factory);
    void setCellBinder(CellBinder binder);
    // Without a header factory, headers are plain labels showing the section's title.
    void setHeaderFactory(CellFactory factory);
    void setHeaderBinder(HeaderBinder binder);

    void scrollToItem(TileIndex index);
    void reloadVisible();

    // As of the last layout while shown.
    const TileGridLayout& gridLayout() const { return m_layout; }
    QList<TileIndex> visibleItems() const { return m_visibleItems; }
    // The cell showing `index` now, or null when the item is not on screen.
    QWidget* cellFor(TileIndex index) const;
    int liveCellCount() const { return m_cells.liveCount(); }

signals:
    void visibleRangeChanged();

protected:
    void layOut() override;
    int contentHeight() const override { return m_layout.contentHeight(); }
    int scrollStep() const override { return std::max(8, m_layout.rowPitch() / 3); }
    void place(Rebind rebind) override;

private:
    template<typename T>
    void setMetric(T TileGridMetrics::*field, T value);
    void useDefaultHeaders();

    QList<TileSection> m_sections;
    TileGridMetrics m_metrics;
    TileGridLayout m_layout;
    RecycledCells m_cells;
    RecycledCells m_headers;
    CellBinder m_binder;
    HeaderBinder m_headerBinder;
    bool m_defaultHeaders = true;
    QList<TileIndex> m_visibleItems;
};
