/*
 * Adds up the UTF-8 size of one grapheme at a time until the next would pass the limit.
 */
#include "platform/core/FileNameLength.h"

#include <QTextBoundaryFinder>

namespace FileNameLength {

QString fitted(const QString& text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype used = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        // With 2 bytes for "aé", a takes 1 and é would make 3, so "a" is returned.
        const qsizetype size = QStringView(text).mid(end, next - end).toUtf8().size();
        if (used + size > bytes)
            break;
        used += size;
        end = next;
    }
    return text.left(end);
}

} // namespace FileNameLength
