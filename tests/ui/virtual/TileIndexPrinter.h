#pragma once

#include "ui/widgets/TileGridLayout.h"

#include <ostream>

// Readable tile indexes in test failures.
inline void PrintTo(const TileIndex& index, std::ostream* out)
{
    *out << "{" << index.section << ", " << index.item << "}";
}
