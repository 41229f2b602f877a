#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

// One group of tiles: a title for its header (empty: no header) and how many tiles it holds.
struct TileSection {
    QString title;
    int count = 0;
};

// A tile's place: which section, and which item within it.
struct TileIndex {
    int section = 0;
    int item = 0;
    friend bool operator==(const TileIndex&, const TileIndex&) = default;
};

// The sizes a tile grid is laid out with. All values are pixels.
struct TileGridMetrics {
    int width = 0;                  // of the viewport
    int minimumTileWidth = 100;
    int spacing = 8;                // between tiles, rows and sections
    int padding = 0;                // around the whole grid
    std::optional<int> tileHeight;  // nullopt: square tiles
    int captionHeight = 0;          // added below a square tile, for a name under the picture
    bool listMode = false;          // one column of rows `listRowHeight` tall
    int listRowHeight = 44;
    int headerHeight = 32;
    bool showsHeaders = true;
};

// Where every header and tile of a sectioned grid lies, in content coordinates (y grows down
// from the top of the content), and which of them a viewport at some offset shows. Columns
// are as many as fit at the minimum width; tiles share the width left over. An empty section
// takes no room at all, header included. Pure arithmetic: cheap to query on every scroll.
class TileGridLayout {
public:
    TileGridLayout() = default;
    TileGridLayout(QList<TileSection> sections, TileGridMetrics metrics);

    const QList<TileSection>& sections() const { return m_sections; }
    const TileGridMetrics& metrics() const { return m_metrics; }

    int columns() const { return m_columns; }
    int tileWidth() const { return m_tileWidth; }
    int tileHeight() const { return m_tileHeight; }
    int rowPitch() const { return m_tileHeight + m_metrics.spacing; }
    int contentHeight() const { return m_contentHeight; }

    bool isValid(TileIndex index) const;
    bool hasHeader(int section) const;
    // Empty for a section without a header or out of range.
    QRect headerRect(int section) const;
    // Empty for an invalid index.
    QRect itemRect(TileIndex index) const;

    struct Visible {
        QList<int> headers;
        QList<TileIndex> items;   // in reading order
    };
    // Headers and tiles that intersect the band [top, top + height).
    Visible visible(int top, int height) const;

    // The most tiles a viewport `height` tall can show at once, wherever it is scrolled.
    int maximumVisibleItems(int height) const;

    // The smallest change of `currentTop` that shows the whole tile (and its section's
    // header when the tile is in the first row) in a viewport `height` tall; `currentTop`
    // itself when the tile is already shown or the index is invalid.
    int scrollTopToShow(TileIndex index, int currentTop, int height) const;

private:
    struct Placed {
        int top = 0;        // of the header, or of the first row without one
        int rowsTop = 0;
        int rows = 0;
        int bottom = 0;     // exclusive, before the gap to the next section
    };
    int columnX(int column) const;

    QList<TileSection> m_sections;
    TileGridMetrics m_metrics;
    std::vector<Placed> m_placed;
    int m_columns = 1;
    int m_tileWidth = 1;
    int m_tileHeight = 1;
    int m_contentHeight = 0;
};
