#pragma once

#include <QString>

// Names, file names, paths and status lines come from the user and the file system: they are
// shown as they are, never read as markup. Labels showing them are Qt::PlainText; tooltips
// and menu entries, which Qt formats on its own, go through these.

// A tooltip that shows `text` literally. Qt takes a tooltip for rich text when its first line
// looks like markup ("<b>Ann</b>", "Tom &lt;3"); such a text is escaped inside a paragraph
// that keeps its blanks and line breaks. Any other text is returned unchanged.
QString plainToolTip(const QString& text);

// A menu entry that shows `text` literally: "&" would mark the next letter as the entry's
// key and vanish, and a tab would start the shortcut column.
QString plainMenuText(const QString& text);
