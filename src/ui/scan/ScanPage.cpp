/*
 * Stacks the main column over the bar and wraps both in a host.
 */
#include "ui/scan/ScanPage.h"

#include "ui/scan/ScanBottomBar.h"
#include "ui/scan/ScanPageHost.h"

#include <QVBoxLayout>

ScanPage makeScanPage(FullLibraryScanViewModel& engine, Settings& settings, QWidget* mainColumn, QWidget* parent)
{
    // Created without a parent, since the host's layout takes the page over; the column gets all
    // spare height.
    auto* page = new QWidget;
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(mainColumn, 1);
    auto* bar = new ScanBottomBar(engine, settings, page);
    stack->addWidget(bar);
    return {new ScanPageHost(engine, page, parent), bar};
}
