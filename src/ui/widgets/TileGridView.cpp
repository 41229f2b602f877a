#include "ui/widgets/TileGridView.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>

namespace {

quint64 keyOf(TileIndex index)
{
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
    : QAbstractScrollArea(parent)
    , m_cells(viewport())
    , m_headers(viewport())
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    useDefaultHeaders();
}

TileGridView::~TileGridView() = default;

void TileGridView::useDefaultHeaders()
{
    m_defaultHeaders = true;
    m_headers.setFactory([](QWidget* parent) {
        auto* label = new QLabel(parent);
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
    relayout(Rebind::all);
}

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
void TileGridView::setHeaderHeight(int height) { setMetric(&TileGridMetrics::headerHeight, height); }

void TileGridView::setListMode(bool on, int rowHeight)
{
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
    relayout(Rebind::all);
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
    relayout(Rebind::all);
}

void TileGridView::reloadVisible()
{
    place(Rebind::all);
}

QWidget* TileGridView::cellFor(TileIndex index) const
{
    return m_layout.isValid(index) ? m_cells.widgetFor(keyOf(index)) : nullptr;
}

void TileGridView::scrollToItem(TileIndex index)
{
    if (!m_layout.isValid(index))
        return;
    // Before the first show the viewport has no size yet to scroll within.
    if (!isVisible()) {
        m_pendingScroll = index;
        return;
    }
    m_pendingScroll.reset();
    verticalScrollBar()->setValue(
        m_layout.scrollTopToShow(index, verticalScrollBar()->value(), viewport()->height()));
}

void TileGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout(Rebind::changed);
}

void TileGridView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    relayout(Rebind::changed);
    if (const auto pending = std::exchange(m_pendingScroll, std::nullopt))
        scrollToItem(*pending);
}

void TileGridView::scrollContentsBy(int, int)
{
    place(Rebind::changed);
}

void TileGridView::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void TileGridView::relayout(Rebind rebind)
{
    m_metrics.width = viewport()->width();
    m_layout = TileGridLayout(m_sections, m_metrics);
    // May show or hide the scroll bar, which resizes the viewport and lays out again
    // from within; placing afterwards uses whichever layout is current then.
    updateScrollBar();
    place(rebind);
}

void TileGridView::updateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    bar->setPageStep(std::max(1, height));
    bar->setSingleStep(std::max(8, m_layout.rowPitch() / 3));
    bar->setRange(0, std::max(0, m_layout.contentHeight() - height));
}

void TileGridView::place(Rebind rebind)
{
    // A hidden view binds nothing; showing it places the cells.
    if (!isVisible())
        return;
    const int top = verticalScrollBar()->value();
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
        if (assigned.needsBind && m_binder)
            m_binder(cell, index);
        cell->setGeometry(m_layout.itemRect(index).translated(0, -top));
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
        header.widget->setGeometry(m_layout.headerRect(section).translated(0, -top));
        header.widget->show();
    }

    if (visible.items != m_visibleItems) {
        m_visibleItems = visible.items;
        emit visibleRangeChanged();
    }
}
