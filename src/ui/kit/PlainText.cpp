/*
 * Rewrites strings so that Qt shows them literally: markup-like tooltips are escaped, and a menu
 * entry "R&D" becomes "R&&D".
 */
#include "ui/kit/PlainText.h"

#include <QTextDocument>

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString plainMenuText(const QString& text)
{
    QString shown = text;
    shown.replace(u'&', QStringLiteral("&&"));
    shown.replace(u'\t', u' ');
    return shown;
}
