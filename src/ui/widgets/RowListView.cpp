/*
 * Connects row geometry to recycled widgets, with the row number as the widget's key. The setters
 * store their input and ask the base class for a new layout or a rebind. layOut() rebuilds the
 * geometry, and place() then reads it to find the rows on screen, get their widgets, and position,
 * bind and show them.
 */
#include "ui/widgets/RowListView.h"

#include <algorithm>

RowListView::RowListView(QWidget* parent)
    : VirtualScrollArea(parent)
    , m_rows(viewport())
{
}

RowListView::~RowListView() = default;

void RowListView::setRowCount(int count)
{
    m_rowCount = std::max(0, count);
    relayout(Rebind::all);
}

void RowListView::setRowHeightProvider(RowListLayout::HeightProvider provider)
{
    m_heightOf = std::move(provider);
    relayout(Rebind::changed);
}

void RowListView::setSpacing(int spacing)
{
    m_spacing = spacing;
    relayout(Rebind::changed);
}

void RowListView::setRowFactory(RowFactory factory)
{
    m_rows.setFactory(std::move(factory));
    // Rebinding only what changed is enough: the old widgets are gone, and each new one is
    // reported as needing a bind.
    relayout(Rebind::changed);
}

void RowListView::setRowBinder(RowBinder binder)
{
    m_binder = std::move(binder);
    rebindVisible();
}

void RowListView::invalidateRowHeights()
{
    relayout(Rebind::changed);
}

void RowListView::reloadVisible()
{
    rebindVisible();
}

void RowListView::scrollToRow(int row)
{
    // The function reads m_layout when it runs, not when it is made, so it uses the row positions
    // of that moment.
    scrollWhenShown([this, row](int currentTop, int height) {
        return m_layout.scrollTopToShow(row, currentTop, height);
    });
}

QWidget* RowListView::rowWidget(int row) const
{
    return m_layout.isValid(row) ? m_rows.widgetFor(quint64(row)) : nullptr;
}

void RowListView::layOut()
{
    m_layout = RowListLayout(m_rowCount, viewport()->width(), m_spacing, m_heightOf);
    m_mostVisible = 0;
}

void RowListView::place(Rebind rebind)
{
    const int top = scrollTop();
    const RowListLayout::Range visible = m_layout.visibleRows(top, viewport()->height());
    QList<quint64> keys;
    keys.reserve(visible.end - visible.first);
    for (int row = visible.first; row < visible.end; ++row)
        keys.append(quint64(row));
    m_mostVisible = std::max(m_mostVisible, int(keys.size()));
    // Keeps the total at the peak plus one: with a peak of 8 and 6 rows showing, 3 spares are
    // allowed.
    const int spare = m_mostVisible + 1 - int(keys.size());
    for (const auto& assigned : m_rows.update(keys, spare, rebind == Rebind::all)) {
        const int row = int(assigned.key);
        // Content to viewport coordinates: a row at 500 with the scroll at 480 sits at y 20.
        // Geometry comes before the bind, so the binder sees the final size, and showing comes
        // last, so a reused widget never appears with its old row.
        assigned.widget->setGeometry(m_layout.rowRect(row).translated(0, -top));
        if (assigned.needsBind && m_binder)
            m_binder(assigned.widget, row);
        assigned.widget->show();
    }
    if (!(visible == m_visible)) {
        // Stored before the signal, so a slot that calls visibleRows() gets the new range.
        m_visible = visible;
        emit visibleRangeChanged();
    }
}
