#include "app/web/LogText.h"

QString logSafe(const QString& text, qsizetype maxChars)
{
    QString out;
    const bool cut = text.size() > maxChars;
    for (QChar c : QStringView(text).left(maxChars)) {
        // Doubling keeps a literal backslash distinct from an escape.
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c.isPrint() && !c.isSurrogate())
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    if (cut)
        out += QStringLiteral("…");
    return out;
}
