#pragma once

#include "ui/scan/ScanSourceChoice.h"

#include <QPixmap>

// The picture of a source icon: the application's image asset of that name, or the symbol
// drawn in the default text colour, 18 pixels high.
namespace SourceIcons {
QPixmap pixmap(const ScanSourceChoice::SourceIcon& icon, qreal devicePixelRatio);
}
