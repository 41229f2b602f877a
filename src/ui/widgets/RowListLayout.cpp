/*
 * Turns row heights into a table of tops once, in the constructor, and answers geometry queries
 * from it. Negative heights and spacing are raised to zero, so the tops never decrease, which the
 * binary searches in visibleRows() depend on.
 */
#include "ui/widgets/RowListLayout.h"

#include "ui/widgets/ScrollReveal.h"

#include <algorithm>

RowListLayout::RowListLayout(int rowCount, int width, int spacing, const HeightProvider& heightOf)
    : m_width(std::max(0, width))
    , m_spacing(std::max(0, spacing))
{
    const int count = std::max(0, rowCount);
    m_tops.resize(count + 1);
    int y = 0;
    for (int row = 0; row < count; ++row) {
        m_tops[row] = y;
        // Heights 30 and 50 with spacing 10 give tops 0, 40 and an end entry of 100; the content
        // height drops the last gap and is 90.
        y += std::max(0, heightOf ? heightOf(row, m_width) : 0) + m_spacing;
    }
    m_tops[count] = y;
    m_contentHeight = count > 0 ? y - m_spacing : 0;
}

QRect RowListLayout::rowRect(int row) const
{
    if (!isValid(row))
        return {};
    return QRect(0, m_tops[row], m_width, rowBottom(row) - m_tops[row]);
}

RowListLayout::Range RowListLayout::visibleRows(int top, int height) const
{
    if (height <= 0 || rowCount() == 0)
        return {};
    const int bottom = top + height;
    // Row bottoms and row tops both grow with the row, so both ends are binary searches.
    int first = 0, last = rowCount();
    while (first < last) {
        const int middle = (first + last) / 2;
        // A row that ends exactly at `top` is out: a bottom of 30 with top 30 moves on to the next
        // row.
        if (rowBottom(middle) <= top)
            first = middle + 1;
        else
            last = middle;
    }
    // The search leaves out the end entry, which is not a row.
    const auto end = std::lower_bound(m_tops.begin() + first, m_tops.end() - 1, bottom);
    return {first, std::max(first, int(end - m_tops.begin()))};
}

int RowListLayout::scrollTopToShow(int row, int currentTop, int height) const
{
    if (!isValid(row))
        return currentTop;
    const QRect wanted = rowRect(row);
    const int target = revealedTop(wanted.top(), wanted.height(), currentTop, height);
    // revealedTop() may point past either end of the content; when the content is shorter than the
    // viewport the upper limit is 0.
    return std::clamp(target, 0, std::max(0, m_contentHeight - height));
}
