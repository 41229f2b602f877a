/*
 * Flattens groups into list rows, a header followed by its tile lines, and computes their heights.
 * rebuild must run first, since height reads the entries and line counts it stores.
 */
#include "library/duplicates/DuplicateListRows.h"

#include <algorithm>

void DuplicateListRows::rebuild(const QList<int>& counts, const QList<bool>& expanded)
{
    m_entries.clear();
    m_headerRows.clear();
    m_lineCounts.clear();
    for (int group = 0; group < counts.size(); ++group) {
        // value() gives false for a group missing from expanded, so it counts as collapsed.
        const int shown = shownCount(counts[group], expanded.value(group));
        // Rounds up: with 4 tiles per row, 9 shown give (9 + 3) / 4 = 3 lines, and none give 0.
        const int lines = (shown + tilesPerRow - 1) / tilesPerRow;
        m_headerRows.append(int(m_entries.size()));
        m_lineCounts.append(lines);
        m_entries.append(Entry{group, -1});
        for (int line = 0; line < lines; ++line)
            m_entries.append(Entry{group, line});
    }
}

int DuplicateListRows::height(int row) const
{
    const Entry e = m_entries.at(row);
    if (e.isHeader()) {
        // A group without tiles closes its card under the header.
        const bool alone = m_lineCounts.at(e.group) == 0;
        return cardPadding + headerHeight + (alone ? cardPadding + groupSpacing : headerSpacing);
    }
    // Only the last line carries the card's bottom padding and the gap between groups.
    const bool last = e.line == m_lineCounts.at(e.group) - 1;
    return tileSize + (last ? cardPadding + groupSpacing : tileSpacing);
}

std::pair<int, int> DuplicateListRows::lineSpan(int line, int shownCount)
{
    const int first = line * tilesPerRow;
    // The end is exclusive and cut to shownCount, so the last line may be short.
    return {first, std::min(shownCount, first + tilesPerRow)};
}

int DuplicateListRows::shownCount(int photoCount, bool expanded)
{
    return expanded ? photoCount : std::min(photoCount, previewCap);
}
