#pragma once

#include <QString>

class QLabel;

// What the user reads where Qt draws a text: rich text becomes the document Qt makes of it
// (tags gone, entities resolved, images as an object mark), plain text stays as it is.
QString shownText(Qt::TextFormat format, const QString& text);
QString shownText(const QLabel& label);
// A tooltip's text as Qt's tooltip label draws it: rich whenever its first line looks like markup.
QString shownToolTip(const QString& toolTip);
// A menu entry's text as the menu draws it: "&&" is one "&", any other "&" marks the next
// letter as the key and is not drawn, and what follows a tab is the shortcut column.
QString shownMenuText(const QString& text);
