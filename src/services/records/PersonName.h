#pragma once

#include <QString>

// The longest name the rename field takes: longer than any name a person uses, short enough
// to read in a sentence. Texts that put a stored name into a sentence, a title or an alert
// show a longer one cut to this length, with an ellipsis (laying out all of a name of
// millions of characters would hold the window for minutes), and on one line.
inline constexpr int longestPersonName = 200;
QString shownPersonName(const QString& name);
