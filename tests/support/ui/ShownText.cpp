/*
 * Turns a text into what Qt would draw, through a QTextDocument for markup and a small scan for
 * menu keys.
 */
#include "ui/ShownText.h"

#include <QLabel>
#include <QTextDocument>

QString shownText(Qt::TextFormat format, const QString& text)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QString shownText(const QLabel& label)
{
    return shownText(label.textFormat(), label.text());
}

QString shownToolTip(const QString& toolTip)
{
    return shownText(Qt::AutoText, toolTip);
}

QString shownMenuText(const QString& text)
{
    const QString entry = text.section(u'\t', 0, 0);
    QString shown;
    // "S&ave && Quit" followed by a tab and "Ctrl+Q" gives "Save & Quit"; a single "&" at the very
    // end is kept.
    for (qsizetype i = 0; i < entry.size(); ++i) {
        if (entry.at(i) == u'&' && i + 1 < entry.size())
            ++i;
        shown += entry.at(i);
    }
    return shown;
}
