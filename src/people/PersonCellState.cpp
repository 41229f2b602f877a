#include "people/PersonCellState.h"

#include "engine/PeopleCounting.h"

#include <algorithm>

// The engine keeps at hand as many of a person's photos as a strip shows.
static_assert(PhotoStrip::shownCount <= PeopleCounting::firstPhotoCount);

PhotoStrip PhotoStrip::of(const QStringList& firstPhotos, qsizetype photoCount)
{
    PhotoStrip strip;
    strip.shown = firstPhotos.mid(0, shownCount);
    strip.remainder = std::max<qsizetype>(0, photoCount - strip.shown.size());
    return strip;
}
