/*
 * Shortens text at grapheme boundaries and flattens it to one line, for display.
 */
#include "platform/core/TextCut.h"

#include <QTextBoundaryFinder>

QString cutText(const QString& text, qsizetype maximum)
{
    if (text.size() <= maximum)
        return text;
    // A negative maximum counts as 0 and gives an empty text.
    maximum = qMax<qsizetype>(maximum, 0);
    // Boundaries are found in the neighbourhood only: the finder reads all it is given.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.left(maximum + 32));
    finder.setPosition(maximum);
    // At a maximum of 2, "a" and a two-unit emoji are cut back to "a".
    const qsizetype end = finder.isAtBoundary() ? maximum : qMax<qsizetype>(finder.toPreviousBoundary(), 0);
    return text.left(end);
}

QString cappedText(const QString& text, qsizetype maximum)
{
    if (text.size() <= maximum)
        return text;
    // The ellipsis comes on top, so the result can be maximum + 1 units long.
    return cutText(text, maximum) + QChar(0x2026);
}

QString oneLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = u' ';
    return line;
}
