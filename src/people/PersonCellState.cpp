#include "people/PersonCellState.h"

PhotoStrip PhotoStrip::of(const QStringList& identifiers)
{
    PhotoStrip strip;
    strip.shown = identifiers.mid(0, shownCount);
    strip.remainder = identifiers.size() - strip.shown.size();
    return strip;
}
