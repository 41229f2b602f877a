#pragma once

#include <QString>

// A source's or person's name as the engine's sentences show it: between typographic quotes.
inline QString quotedName(const QString& name)
{
    return u'\u201C' + name + u'\u201D';
}
