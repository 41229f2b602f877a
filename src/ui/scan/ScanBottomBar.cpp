/*
 * Lays out one row that has a stretch between the leading items and the start button, and paints
 * the bar's background and top line.
 */
#include "ui/scan/ScanBottomBar.h"

#include "ui/scan/StartScanButton.h"
#include "ui/theme/Palette.h"

#include <QHBoxLayout>
#include <QPainter>

ScanBottomBar::ScanBottomBar(FullLibraryScanViewModel& engine, Settings& settings, QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_start(new StartScanButton(engine, settings, this))
{
    m_row->setContentsMargins(18, 14, 18, 14);
    m_row->addStretch(1);
    m_row->addWidget(m_start);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ScanBottomBar::addLeadingWidget(QWidget* widget)
{
    // The count is also the next free index: the first item goes to 0, the second to 1, and the
    // stretch moves along behind them.
    m_row->insertWidget(m_leadingCount++, widget);
}

void ScanBottomBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::card());
    painter.fillRect(QRect(0, 0, width(), 1), Palette::border());
}
