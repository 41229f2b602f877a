#pragma once

#include "platform/core/TextCut.h"

#include <QString>

// A source's or person's name as the engine's sentences show it: on one line, between
// typographic quotes.
inline QString quotedName(const QString& name)
{
    return u'\u201C' + oneLine(name) + u'\u201D';
}
