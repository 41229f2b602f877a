#pragma once

#include <QString>

// `text` cut to at most `maximum` UTF-16 units, between user-perceived characters. Only the
// start of the text is looked at, so a text of millions of characters costs nothing more.
QString cutText(const QString& text, qsizetype maximum);
// The same, ended with an ellipsis when something was cut: for text of any length put into
// a sentence, a title or an alert, where all of it would be laid out.
QString cappedText(const QString& text, qsizetype maximum);
// `text` as one line, for a name put into a sentence: a tab, a line break or any other
// control character is drawn as a space.
QString oneLine(const QString& text);
