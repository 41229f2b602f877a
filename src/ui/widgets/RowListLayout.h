#pragma once

#include <QRect>

#include <functional>
#include <vector>

// Where each row of a list with rows of different heights lies, in content coordinates, and
// which rows a viewport at some offset shows. The row tops are a prefix sum built once per
// width or height change (one provider call per row), so every query is a binary search.
class RowListLayout {
public:
    using HeightProvider = std::function<int(int row, int width)>;

    RowListLayout() = default;
    // Negative heights count as zero.
    RowListLayout(int rowCount, int width, int spacing, const HeightProvider& heightOf);

    int rowCount() const { return int(m_tops.size()) - 1; }
    int contentHeight() const { return m_contentHeight; }
    bool isValid(int row) const { return row >= 0 && row < rowCount(); }
    // Empty for a row out of range.
    QRect rowRect(int row) const;

    struct Range {
        int first = 0;
        int end = 0;   // exclusive
        friend bool operator==(const Range&, const Range&) = default;
    };
    // The rows that intersect the band [top, top + height).
    Range visibleRows(int top, int height) const;

    // The smallest change of `currentTop` that shows the whole row in a viewport `height`
    // tall (its top when it is taller); `currentTop` when already shown or out of range.
    int scrollTopToShow(int row, int currentTop, int height) const;

private:
    int rowBottom(int row) const { return m_tops[row + 1] - m_spacing; }

    std::vector<int> m_tops{0};   // m_tops[i]: top of row i; one more entry past the last row
    int m_width = 0;
    int m_spacing = 0;
    int m_contentHeight = 0;
};
