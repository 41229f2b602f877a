/*
 * Computes the geometry of a sectioned tile grid once, in the constructor, and answers queries
 * from the stored result. The constructor derives column count and tile size from the width, then
 * walks the sections downwards and records a Placed entry for each, in the same order as
 * m_sections. The rectangle, visibility and scroll queries combine those entries with rowPitch(),
 * so they need no second walk over earlier sections. Offsets are content coordinates; callers
 * subtract the scroll offset themselves.
 */
#include "ui/widgets/TileGridLayout.h"

#include "ui/widgets/ScrollReveal.h"

#include <algorithm>

TileGridLayout::TileGridLayout(QList<TileSection> sections, TileGridMetrics metrics)
    : m_sections(std::move(sections))
    , m_metrics(metrics)
{
    // Only this copy is clamped. With spacing at least 0 and minimum at least 1, the divisors
    // below and rowPitch() stay positive.
    m_metrics.spacing = std::max(0, m_metrics.spacing);
    m_metrics.padding = std::max(0, m_metrics.padding);
    m_metrics.headerHeight = std::max(0, m_metrics.headerHeight);
    const int available = std::max(1, m_metrics.width - 2 * m_metrics.padding);
    const int spacing = m_metrics.spacing;
    if (m_metrics.listMode) {
        m_columns = 1;
    } else {
        const int minimum = std::max(1, m_metrics.minimumTileWidth);
        // n columns need n * minimum + (n - 1) * spacing, hence the extra spacing on top. With 400
        // available, minimum 100 and spacing 8, 408 / 108 gives 3 columns, and tiles become (400 -
        // 16) / 3 = 128 wide.
        m_columns = std::max(1, (available + spacing) / (minimum + spacing));
    }
    m_tileWidth = std::max(1, (available - (m_columns - 1) * spacing) / m_columns);
    if (m_metrics.listMode)
        m_tileHeight = std::max(1, m_metrics.listRowHeight);
    else
        m_tileHeight = std::max(1, m_metrics.tileHeight.value_or(m_tileWidth + std::max(0, m_metrics.captionHeight)));

    m_placed.reserve(m_sections.size());
    int y = m_metrics.padding;
    bool first = true;
    for (int s = 0; s < m_sections.size(); ++s) {
        Placed placed;
        const int count = std::max(0, m_sections[s].count);
        if (count > 0) {
            // The gap goes before a non-empty section that follows another one, so empty sections
            // never add a double gap.
            if (!first)
                y += spacing;
            first = false;
            placed.top = y;
            if (hasHeader(s))
                y += m_metrics.headerHeight;
            placed.rowsTop = y;
            // Rounds up: 7 tiles in 3 columns take (7 + 2) / 3 = 3 rows.
            placed.rows = (count + m_columns - 1) / m_columns;
            y += placed.rows * m_tileHeight + (placed.rows - 1) * spacing;
        } else {
            // An empty section still gets an entry of zero height, which keeps m_placed indexable
            // by section and its bottoms in ascending order for the search in visible().
            placed.top = placed.rowsTop = y;
        }
        placed.bottom = y;
        m_placed.push_back(placed);
    }
    m_contentHeight = first ? 0 : y + m_metrics.padding;
}

bool TileGridLayout::isValid(TileIndex index) const
{
    return index.section >= 0 && index.section < m_sections.size() && index.item >= 0
        && index.item < m_sections[index.section].count;
}

bool TileGridLayout::hasHeader(int section) const
{
    return m_metrics.showsHeaders && section >= 0 && section < m_sections.size()
        && m_sections[section].count > 0 && !m_sections[section].title.isEmpty();
}

QRect TileGridLayout::headerRect(int section) const
{
    if (!hasHeader(section))
        return {};
    return QRect(m_metrics.padding, m_placed[section].top, m_metrics.width - 2 * m_metrics.padding,
                 m_metrics.headerHeight);
}

int TileGridLayout::columnX(int column) const
{
    return m_metrics.padding + column * (m_tileWidth + m_metrics.spacing);
}

QRect TileGridLayout::itemRect(TileIndex index) const
{
    if (!isValid(index))
        return {};
    const int row = index.item / m_columns;
    return QRect(columnX(index.item % m_columns), m_placed[index.section].rowsTop + row * rowPitch(), m_tileWidth,
                 m_tileHeight);
}

TileGridLayout::Visible TileGridLayout::visible(int top, int height) const
{
    Visible result;
    if (height <= 0)
        return result;
    const int bottom = top + height;
    // Binary search for the first section ending below the band's top; it relies on bottoms never
    // decreasing.
    const auto first = std::partition_point(m_placed.begin(), m_placed.end(),
                                            [top](const Placed& placed) { return placed.bottom <= top; });
    for (auto it = first; it != m_placed.end() && it->top < bottom; ++it) {
        const int section = int(it - m_placed.begin());
        if (it->rows == 0)
            continue;
        if (hasHeader(section) && it->top + m_metrics.headerHeight > top)
            result.headers.append(section);
        // Negative when the band starts above the rows, hence the clamp. With rows at 0, tile
        // height 128 and pitch 136, a top of 130 gives row 0, which ends at 128, so the check
        // below moves on to row 1.
        int row = std::max(0, (top - it->rowsTop) / rowPitch());
        // The band may start in the gap below a row.
        if (it->rowsTop + row * rowPitch() + m_tileHeight <= top)
            ++row;
        const int count = m_sections[section].count;
        for (; row < it->rows && it->rowsTop + row * rowPitch() < bottom; ++row) {
            const int end = std::min(count, (row + 1) * m_columns);
            for (int item = row * m_columns; item < end; ++item)
                result.items.append({section, item});
        }
    }
    return result;
}

int TileGridLayout::maximumVisibleItems(int height) const
{
    if (height <= 0)
        return 0;
    // Rows rounded up, plus one for a row cut at both edges: height 300 and pitch 136 give 3 + 1 =
    // 4 rows.
    return ((height + rowPitch() - 1) / rowPitch() + 1) * m_columns;
}

int TileGridLayout::scrollTopToShow(TileIndex index, int currentTop, int height) const
{
    if (!isValid(index))
        return currentTop;
    QRect wanted = itemRect(index);
    // setTop() keeps the bottom edge, so the rectangle grows upwards to take in the header.
    if (index.item < m_columns && hasHeader(index.section))
        wanted.setTop(m_placed[index.section].top);
    int target = revealedTop(wanted.top(), wanted.height(), currentTop, height);
    const int last = std::max(0, m_contentHeight - height);
    // No move is needed, so the snapping below is skipped and a visible tile doesn't make the view
    // jump.
    if (target == currentTop)
        return std::clamp(target, 0, last);
    // A target within the padding of either end goes all the way there, so that the outer padding
    // shows too.
    if (target <= m_metrics.padding)
        target = 0;
    else if (target >= last - m_metrics.padding)
        target = last;
    return std::clamp(target, 0, last);
}
