#include "ui/kit/ProgressBars.h"

#include <QProgressBar>

void ProgressBars::showLater(QProgressBar& bar, int maximum, int value)
{
    // Re-enabling updates asks for an ordinary paint instead.
    bar.setUpdatesEnabled(false);
    bar.setRange(0, maximum);
    bar.setValue(value);
    bar.setUpdatesEnabled(true);
}
