/*
 * Connects the grid geometry to recycled child widgets. Setters store their value and call
 * relayout() or rebindVisible() of the base class, which calls back into layOut() to rebuild
 * m_layout and into place() to assign widgets to the visible tiles and headers. Tiles travel
 * through the cell pool as 64-bit keys, made by keyOf() and undone by indexOf(). While the view is
 * hidden, m_sections and m_metrics can be newer than m_layout, which catches up on show.
 */
#include "ui/widgets/TileGridView.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QLabel>

#include <algorithm>

namespace {

quint64 keyOf(TileIndex index)
{
    // Section in the high half, item in the low: section 2, item 5 becomes 0x0000000200000005. The
    // quint32 casts stop a negative int from spreading its sign bits over the other half.
    return (quint64(quint32(index.section)) << 32) | quint32(index.item);
}

TileIndex indexOf(quint64 key)
{
    return {int(key >> 32), int(key & 0xffffffffu)};
}

// Headers a view can show at once beyond those on screen now.
constexpr int spareHeaders = 2;

} // namespace

TileGridView::TileGridView(QWidget* parent)
    : VirtualScrollArea(parent)
    , m_cells(viewport())
    , m_headers(viewport())
{
    useDefaultHeaders();
}

TileGridView::~TileGridView() = default;

void TileGridView::useDefaultHeaders()
{
    // Tells place() that the labels are its own and may be given the section title; a QLabel from
    // a caller's factory is left alone.
    m_defaultHeaders = true;
    m_headers.setFactory([](QWidget* parent) {
        auto* label = new QLabel(parent);
        // Titles are shown literally, even when they contain something that looks like markup.
        label->setTextFormat(Qt::PlainText);
        label->setFont(Fonts::bold(Fonts::title3()));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Palette::textPrimary());
        label->setPalette(palette);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    });
}

void TileGridView::setSections(QList<TileSection> sections)
{
    m_sections = std::move(sections);
    // The same key may now stand for another item, so cells that stay on screen must be bound
    // again too.
    relayout(Rebind::all);
}

// T is deduced from both arguments, so a setter's parameter must have exactly the field's type.
// Metrics move tiles without changing what a key stands for, so Rebind::changed is enough.
template<typename T>
void TileGridView::setMetric(T TileGridMetrics::*field, T value)
{
    m_metrics.*field = std::move(value);
    relayout(Rebind::changed);
}

void TileGridView::setShowsHeaders(bool shows) { setMetric(&TileGridMetrics::showsHeaders, shows); }
void TileGridView::setMinimumTileWidth(int width) { setMetric(&TileGridMetrics::minimumTileWidth, width); }
void TileGridView::setSpacing(int spacing) { setMetric(&TileGridMetrics::spacing, spacing); }
void TileGridView::setContentPadding(int padding) { setMetric(&TileGridMetrics::padding, padding); }
void TileGridView::setTileHeight(std::optional<int> height) { setMetric(&TileGridMetrics::tileHeight, height); }
void TileGridView::setCaptionHeight(int height) { setMetric(&TileGridMetrics::captionHeight, height); }
void TileGridView::setHeaderHeight(int height) { setMetric(&TileGridMetrics::headerHeight, height); }

void TileGridView::setListMode(bool on, int rowHeight)
{
    // Both fields are set before the single relayout, so no layout is made with the new mode and
    // the old row height.
    m_metrics.listMode = on;
    m_metrics.listRowHeight = rowHeight;
    relayout(Rebind::changed);
}

void TileGridView::setCellFactory(CellFactory factory)
{
    m_cells.setFactory(std::move(factory));
    relayout(Rebind::changed);
}

void TileGridView::setCellBinder(CellBinder binder)
{
    m_binder = std::move(binder);
    // A binder has no influence on geometry, so the cells are bound again without a new layout.
    rebindVisible();
}

void TileGridView::setHeaderFactory(CellFactory factory)
{
    if (!factory) {
        useDefaultHeaders();
    } else {
        m_defaultHeaders = false;
        m_headers.setFactory(std::move(factory));
    }
    relayout(Rebind::changed);
}

void TileGridView::setHeaderBinder(HeaderBinder binder)
{
    m_headerBinder = std::move(binder);
    rebindVisible();
}

void TileGridView::reloadVisible()
{
    rebindVisible();
}

QWidget* TileGridView::cellFor(TileIndex index) const
{
    // Checked against the last layout, so an index beyond the sections laid out then gives null.
    return m_layout.isValid(index) ? m_cells.widgetFor(keyOf(index)) : nullptr;
}

void TileGridView::scrollToItem(TileIndex index)
{
    // The lambda reads m_layout when it runs. For a hidden view that is after the layout on show,
    // so the offset fits the sections and width of that moment.
    scrollWhenShown([this, index](int currentTop, int height) {
        return m_layout.scrollTopToShow(index, currentTop, height);
    });
}

void TileGridView::layOut()
{
    // The width is taken from the viewport on each layout, so it already excludes a visible scroll
    // bar.
    m_metrics.width = viewport()->width();
    m_layout = TileGridLayout(m_sections, m_metrics);
}

void TileGridView::place(Rebind rebind)
{
    const int top = scrollTop();
    const int height = viewport()->height();
    const TileGridLayout::Visible visible = m_layout.visible(top, height);

    QList<quint64> keys;
    keys.reserve(visible.items.size());
    for (const TileIndex& index : visible.items)
        keys.append(keyOf(index));
    // Enough spares to fill the fullest viewport plus one more row, so scrolling across
    // section boundaries neither makes nor deletes cells.
    const int spare = m_layout.maximumVisibleItems(height) + m_layout.columns() - int(visible.items.size());
    const auto cells = m_cells.update(keys, spare, rebind == Rebind::all);
    for (const auto& assigned : cells) {
        const TileIndex index = indexOf(assigned.key);
        QWidget* cell = assigned.widget;
        // Placed before binding, so the binder sees the size it fills (an image's size).
        cell->setGeometry(m_layout.itemRect(index).translated(0, -top));
        if (assigned.needsBind && m_binder)
            m_binder(cell, index);
        cell->show();
    }

    QList<quint64> headerKeys;
    for (int section : visible.headers)
        headerKeys.append(quint64(section));
    const auto headers = m_headers.update(headerKeys, spareHeaders, rebind == Rebind::all);
    for (const auto& header : headers) {
        const int section = int(header.key);
        if (header.needsBind) {
            if (m_headerBinder)
                m_headerBinder(header.widget, section);
            else if (auto* label = qobject_cast<QLabel*>(header.widget); label && m_defaultHeaders)
                label->setText(m_layout.sections()[section].title);
        }
        // Unlike cells, headers get their geometry after binding, so a header binder can't rely on
        // the widget's size.
        header.widget->setGeometry(m_layout.headerRect(section).translated(0, -top));
        header.widget->show();
    }

    // Compares tiles only, so a change of headers or positions alone emits nothing. The list is
    // stored before the signal, so slots calling visibleItems() get the new one.
    if (visible.items != m_visibleItems) {
        m_visibleItems = visible.items;
        emit visibleRangeChanged();
    }
}
