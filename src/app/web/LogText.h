#pragma once

#include <QString>

// Server text made safe for a log line: control and other unprintable characters are
// escaped (so a reply cannot forge or split log lines) and the result is cut to a length
// that keeps one line readable.
QString logSafe(const QString& text, qsizetype maxChars = 80);
